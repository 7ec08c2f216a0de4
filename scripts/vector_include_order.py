#!/usr/bin/env python3
"""Counts the #includes inside vector/ that go up the folder's order.

The files of vector/ fall into four tiers, each of which may use those below:
  0 base       streams, text, units, values, IDs, notify links, the undo
               history, paint helpers and the paint context, path geometry and
               editing, the filer
  1 properties the property kinds and the property list
  2 objects    the document objects, their containers, their history actions,
               the paint index, and the owner interface they reach their owner by
  3 panel      the editor panel, its view, painting, tools and tool states,
               drag and clipboard
A file belongs to the tier of its base name (x.h and x.cpp alike). An include
goes up when a file includes a vector/ header of a higher tier than its own.
Usage: scripts/vector_include_order.py [source root] [-v]
"""
import os
import re
import sys

TIERS = {
    0: "text_utils units prop_value id_pool notify_link history paint_utils path_geometry path_edit "
       "linked_files flex_types flex_tool_types editor_cursors flex_binary_data flex_filer paint_context",
    1: "custom_prop value_props prop_binder graphic_props graphic_props_publish picture_prop "
       "prop_list_stream link_props",
    2: "flex_control_owner flex_control flex_control_points flex_utils flex_containers flex_group "
       "flex_clone flex_grid flex_history flex_paint_index",
    3: "flex_panel flex_panel_paint flex_panel_tools flex_panel_drag flex_panel_view flex_paint_list "
       "flex_drag_object flex_clipboard flex_tool_state flex_tool_states vector_classes",
}
TIER = {name: tier for tier, names in TIERS.items() for name in names.split()}


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    verbose = "-v" in sys.argv[1:]
    root = os.path.join(args[0] if args else ".", "vector")
    up = 0
    for name in sorted(os.listdir(root)):
        base, ext = os.path.splitext(name)
        if ext not in (".h", ".cpp"):
            continue
        if base not in TIER:
            sys.exit(f"{name}: no tier (add it to TIERS)")
        with open(os.path.join(root, name), encoding="utf-8") as f:
            for line in f:
                m = re.match(r'\s*#\s*include\s*"vector/(\w+)\.h"', line)
                if m and TIER.get(m.group(1), -1) > TIER[base]:
                    up += 1
                    if verbose:
                        print(f"vector/{name} -> vector/{m.group(1)}.h")
    print(up)


main()
