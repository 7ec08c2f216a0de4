/*
 * Gives milliseconds from a QElapsedTimer started on the first call that finds no replacement
 * source; a source set through SetTickCountSource answers instead while it is set.
 */
#include "platform/tick_count.h"

#include <QElapsedTimer>

namespace varnex {

namespace {

std::function<int64_t()>& TickSource()
{
    static std::function<int64_t()> source;
    return source;
}

} // namespace

int64_t TickCount()
{
    if (TickSource())
        return TickSource()();
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void SetTickCountSource(std::function<int64_t()> source) { TickSource() = std::move(source); }

} // namespace varnex
