#pragma once

// What the data-aware grid benchmarks share (the in-memory table and the
// Firebird one): the grid as shown, and the timed step of jumping to one end of
// the data and painting the page the grid then shows.

#include "controls/db_grid.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

namespace varnex::bench {

inline QFont DBGridBenchFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    return font;
}

// The grid as the benchmarks show it: no border, the font above, width x
// height pixels, shown, over the source.
inline void ShowDBGrid(TDBGridView& grid, TDataSource& source, int width, int height)
{
    grid.SetBorderStyle(bsNone);
    grid.SetGridFont(DBGridBenchFont());
    grid.resize(width, height);
    grid.show();
    grid.SetDataSource(&source);
}

// Each iteration moves to the far end of the data and paints the grid's page
// there: the last record when toEnd, else the first one (reached from the
// last, so both directions move over the whole data). Counters: the record
// number at the end and the grid's row count.
inline void PaintDBGridPages(
    benchmark::State& state, TDataSet& data, TDBGridView& grid, int width, int height, bool toEnd)
{
    QImage image(width, height, QImage::Format_RGB32);
    const QRegion all(0, 0, width, height);
    for (auto _ : state) {
        if (toEnd) {
            data.First();
            data.Last();
        } else {
            data.Last();
            data.First();
        }
        QPainter painter(&image);
        grid.PaintTo(painter, all);
    }
    state.counters["recno"] = double(data.RecNo());
    state.counters["rows"] = double(grid.Rows().Count());
}

} // namespace varnex::bench
