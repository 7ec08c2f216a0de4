/*
 * Implements a reusable single-row SELECT over the client library's DSQL calls. Prepare allocates
 * the statement on the connection's reading transaction, describes its result and its parameters,
 * and gives each result column a fixed buffer and null indicator. ReadFirst binds the parameters,
 * executes, fetches one row and closes the cursor, leaving the statement prepared. The database is
 * told of each prepared statement through KeepStatement and ForgetStatement, and Release frees the
 * handle and every buffer.
 */
#include "database/fb_read_statement.h"

#include "database/fb_client.h"
#include "database/fb_database.h"

#include <QByteArray>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace varnex {

static_assert(sizeof(isc_stmt_handle) == sizeof(unsigned int) && sizeof(isc_tr_handle) == sizeof(unsigned int),
    "the handles are kept as unsigned int");

namespace {

struct TFreeSqlda {
    // The areas come from calloc, so they are released with free, not delete.
    void operator()(XSQLDA* d) const { std::free(d); }
};
using TSqlda = std::unique_ptr<XSQLDA, TFreeSqlda>;

TSqlda NewSqlda(int count)
{
    // At least one variable is reserved even for a count of zero; calloc leaves every entry
    // zeroed.
    const int n = std::max(count, 1);
    TSqlda d(static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n))));
    if (!d)
        throw std::bad_alloc();
    d->version = SQLDA_VERSION1;
    d->sqln = static_cast<ISC_SHORT>(n);
    return d;
}

// The engine's message of a failed call.
QString StatusText(const TFbClient* client, const ISC_STATUS* status)
{
    QString text;
    char buffer[512];
    const ISC_STATUS* p = status;
    // Interpret moves p along the status vector and gives one message per call; the messages are
    // joined by newlines.
    while (client->Interpret(buffer, sizeof buffer, &p) > 0) {
        if (!text.isEmpty())
            text += u'\n';
        text += QString::fromUtf8(buffer);
    }
    return text;
}

[[noreturn]] void Raise(const TFbClient* client, const QString& what, const ISC_STATUS* status)
{
    throw EDatabaseError(what + QStringLiteral(": ") + StatusText(client, status));
}

bool Readable(short type)
{
    // The low bit of a type marks a nullable column, so it is masked off before comparing.
    switch (type & ~1) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
    case SQL_BOOLEAN: return true;
    default: return false;
    }
}

// An integer column's value with its scale (NUMERIC, DECIMAL).
QVariant Scaled(qint64 value, short scale, bool small)
{
    if (scale == 0)
        return small ? QVariant(static_cast<int>(value)) : QVariant(value);
    // A negative scale moves the decimal point: value 12345 with scale -2 gives 123.45 as a
    // double.
    return QVariant(static_cast<double>(value) * std::pow(10.0, scale));
}

QVariant ValueOf(const XSQLVAR& v)
{
    // A nullable column whose indicator is negative holds NULL.
    if ((v.sqltype & 1) && v.sqlind && *v.sqlind < 0)
        return QVariant();
    const char* data = v.sqldata;
    switch (v.sqltype & ~1) {
    case SQL_TEXT: return QString::fromUtf8(data, v.sqllen);
    case SQL_VARYING: {
        ISC_USHORT length = 0;
        std::memcpy(&length, data, sizeof length);
        // The two-byte length leads the text; it is capped at the declared length so the read
        // stays inside the buffer.
        return QString::fromUtf8(data + sizeof length, std::min<int>(length, v.sqllen));
    }
    case SQL_SHORT: {
        ISC_SHORT x = 0;
        std::memcpy(&x, data, sizeof x);
        return Scaled(x, v.sqlscale, true);
    }
    case SQL_LONG: {
        ISC_LONG x = 0;
        std::memcpy(&x, data, sizeof x);
        return Scaled(x, v.sqlscale, true);
    }
    case SQL_INT64: {
        ISC_INT64 x = 0;
        std::memcpy(&x, data, sizeof x);
        return Scaled(x, v.sqlscale, false);
    }
    case SQL_FLOAT: {
        float x = 0;
        std::memcpy(&x, data, sizeof x);
        return QVariant(static_cast<double>(x));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x = 0;
        std::memcpy(&x, data, sizeof x);
        return QVariant(x);
    }
    case SQL_BOOLEAN: return QVariant(*data != 0);
    default: return QVariant();
    }
}

} // namespace

struct TFbReadStatement::TData {
    const TFbClient* Client = nullptr;
    isc_stmt_handle Handle = 0;
    TSqlda Out;
    TSqlda In;
    std::vector<std::vector<char>> Buffers; // one per result column
    // Null indicators, one per result column, each pointed to by that column's sqlind.
    std::vector<ISC_SHORT> Indicators;
};

TFbReadStatement::TFbReadStatement(TFbDatabase& database) : FDatabase(database), D(std::make_unique<TData>()) {}

TFbReadStatement::~TFbReadStatement() { Release(); }

bool TFbReadStatement::Prepared() const { return D->Handle != 0; }

void TFbReadStatement::Release()
{
    if (D->Handle != 0) {
        ISC_STATUS_ARRAY status{};
        // The database is told to stop tracking this statement once its handle is dropped.
        D->Client->FreeStatement(status, &D->Handle, DSQL_drop);
        D->Handle = 0;
        FDatabase.ForgetStatement(this);
    }
    D->Out.reset();
    D->In.reset();
    D->Buffers.clear();
    D->Indicators.clear();
    FColumns.clear();
}

bool TFbReadStatement::Prepare(const QString& sql)
{
    Release();
    const TFbClient* client = FbClient();
    if (!client)
        throw EDatabaseError(QStringLiteral("The Firebird client library cannot be loaded"));
    isc_db_handle database = FDatabase.NativeHandle();
    if (database == 0)
        throw EDatabaseError(QStringLiteral("The database is not connected"));
    isc_tr_handle transaction = FDatabase.ReadTransaction();
    D->Client = client;
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle handle = 0;
    // The comma operator runs the call, then tests its status.
    if (client->AllocateStatement(status, &database, &handle), FbFailed(status))
        Raise(client, QStringLiteral("Cannot prepare the statement"), status);
    // Failures after allocation drop the handle through this, because it is not yet stored in D
    // where Release would find it.
    const auto drop = [&] {
        ISC_STATUS_ARRAY s{};
        client->FreeStatement(s, &handle, DSQL_drop);
    };
    const QByteArray text = sql.toUtf8();
    // Room for 32 columns is tried first; when the engine reports more, for example sqld 40, the
    // area is made for 40 and described again. Parameters follow the same pattern starting from 8.
    TSqlda out = NewSqlda(32);
    client->Prepare(status, &transaction, &handle, 0, text.constData(), SQL_DIALECT_V6, out.get());
    if (!FbFailed(status) && out->sqld > out->sqln) {
        out = NewSqlda(out->sqld);
        client->Describe(status, &handle, SQLDA_VERSION1, out.get());
    }
    TSqlda in = NewSqlda(8);
    if (!FbFailed(status))
        client->DescribeBind(status, &handle, SQLDA_VERSION1, in.get());
    if (!FbFailed(status) && in->sqld > in->sqln) {
        in = NewSqlda(in->sqld);
        client->DescribeBind(status, &handle, SQLDA_VERSION1, in.get());
    }
    if (FbFailed(status)) {
        const QString reason = StatusText(client, status);
        drop();
        throw EDatabaseError(QStringLiteral("Cannot prepare the statement: ") + reason);
    }
    // A column ValueOf cannot read makes Prepare give false with nothing kept, rather than an
    // error.
    for (int i = 0; i < out->sqld; ++i)
        if (!Readable(out->sqlvar[i].sqltype)) {
            drop();
            return false;
        }
    D->Buffers.resize(static_cast<size_t>(out->sqld));
    D->Indicators.assign(static_cast<size_t>(out->sqld), 0);
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        std::vector<char>& buffer = D->Buffers[static_cast<size_t>(i)];
        // A VARCHAR's length comes in front of its text; 8 bytes keep every
        // number aligned.
        buffer.assign(static_cast<size_t>(v.sqllen) + sizeof(ISC_USHORT) + 8, 0);
        // Buffers and Indicators are sized before any pointer is taken, so the addresses stay
        // valid until Release clears them.
        v.sqldata = buffer.data();
        v.sqlind = &D->Indicators[static_cast<size_t>(i)];
        // Alias names carry a length rather than a terminating zero.
        FColumns << QString::fromUtf8(v.aliasname, v.aliasname_length);
    }
    // The handle is stored only after every step succeeded, which makes Prepared true.
    D->Handle = handle;
    D->Out = std::move(out);
    D->In = std::move(in);
    FDatabase.KeepStatement(this);
    return true;
}

bool TFbReadStatement::ReadFirst(const QVariantList& params, std::vector<QVariant>& row)
{
    row.clear();
    if (!Prepared())
        throw EDatabaseError(QStringLiteral("The statement is not prepared"));
    const TFbClient* client = D->Client;
    XSQLDA* in = D->In.get();
    // The count of values must equal the marks the engine described.
    if (params.size() != in->sqld)
        throw EDatabaseError(QStringLiteral("The statement takes %1 values, not %2").arg(in->sqld).arg(params.size()));
    // The values in the forms the engine converts from: text as UTF-8,
    // integers as 64 bits, other numbers as doubles.
    std::vector<QByteArray> texts(static_cast<size_t>(in->sqld));
    std::vector<ISC_INT64> integers(static_cast<size_t>(in->sqld));
    std::vector<double> doubles(static_cast<size_t>(in->sqld));
    std::vector<ISC_SHORT> nulls(static_cast<size_t>(in->sqld));
    for (int i = 0; i < in->sqld; ++i) {
        XSQLVAR& v = in->sqlvar[i];
        const QVariant& p = params[i];
        const auto k = static_cast<size_t>(i);
        // These local vectors only live during this call; the engine reads them at Execute, which
        // happens before they go away.
        v.sqlind = &nulls[k];
        v.sqlscale = 0;
        if (!p.isValid() || p.isNull()) {
            nulls[k] = -1;
            // A null keeps the described type with its nullable bit set.
            v.sqltype = static_cast<ISC_SHORT>(v.sqltype | 1);
            continue;
        }
        switch (p.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            integers[k] = p.toLongLong();
            // The added 1 marks the variable nullable so its indicator is read; the engine
            // converts from this type to the mark's.
            v.sqltype = SQL_INT64 + 1;
            v.sqllen = sizeof(ISC_INT64);
            v.sqldata = reinterpret_cast<char*>(&integers[k]);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            doubles[k] = p.toDouble();
            v.sqltype = SQL_DOUBLE + 1;
            v.sqllen = sizeof(double);
            v.sqldata = reinterpret_cast<char*>(&doubles[k]);
            break;
        default:
            texts[k] = p.toString().toUtf8();
            // The limit keeps the length within the 16-bit sqllen.
            if (texts[k].size() > 32765)
                throw EDatabaseError(QStringLiteral("A value is too long for the statement"));
            // The text in the character set the engine described for the mark.
            v.sqltype = SQL_TEXT + 1;
            v.sqllen = static_cast<ISC_SHORT>(texts[k].size());
            v.sqldata = texts[k].data();
            break;
        }
    }
    isc_tr_handle transaction = FDatabase.ReadTransaction();
    ISC_STATUS_ARRAY status{};
    if (client->Execute(status, &transaction, &D->Handle, SQLDA_VERSION1, in), FbFailed(status))
        Raise(client, QStringLiteral("The query failed"), status);
    // Fetch gives 0 for a row and 100 when there is none; any other value is an error.
    const ISC_STATUS fetched = client->Fetch(status, &D->Handle, SQLDA_VERSION1, D->Out.get());
    if (fetched == 0) {
        const XSQLDA* out = D->Out.get();
        row.reserve(static_cast<size_t>(out->sqld));
        for (int i = 0; i < out->sqld; ++i)
            row.push_back(ValueOf(out->sqlvar[i]));
    }
    const bool failed = fetched != 0 && fetched != 100;
    // The message is read before the cursor is closed.
    const QString reason = failed ? StatusText(client, status) : QString();
    // The cursor closes; the statement stays prepared.
    ISC_STATUS_ARRAY closed{};
    // The cursor is closed even after a failed fetch, so the next ReadFirst can execute again.
    client->FreeStatement(closed, &D->Handle, DSQL_close);
    if (failed)
        throw EDatabaseError(QStringLiteral("Cannot read the query's rows: ") + reason);
    return fetched == 0;
}

} // namespace varnex
