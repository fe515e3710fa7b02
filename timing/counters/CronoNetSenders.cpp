/*
 * Decides which peers may deliver readings. Configure turns the two setting texts into addresses,
 * networks, a wildcard flag and background host name lookups, and Allows compares a peer with the
 * result. Lookup answers add addresses later, through a callback on this object, so while one is
 * outstanding Allows refuses every peer unless the wildcard is set, and a refusal is final only
 * once Pending is false.
 */
#include "CronoNetSenders.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QRegularExpression>

#include <memory>

namespace timing {

namespace {

// IPv4 peers of a server that listens on every address arrive as IPv4-mapped IPv6 addresses.
QHostAddress Plain(const QHostAddress &address)
{
    bool v4 = false;
    const quint32 ip = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip) : address;
}

}  // namespace

CronoNetSenders::~CronoNetSenders() { AbortLookups(); }

QStringList CronoNetSenders::Entries(const QString &text)
{
    // Runs of separators count as one and empty parts are skipped: "a, b;;c" gives three entries,
    // and a blank text gives none, which Configure takes as the default rule.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

bool CronoNetSenders::ValidEntry(const QString &entry)
{
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9_-]*[A-Za-z0-9])?"
                                                            "(\\.[A-Za-z0-9]([A-Za-z0-9_-]*[A-Za-z0-9])?)*\\.?$"));
    if (entry == u"*" || !QHostAddress(entry).isNull())
        return true;
    // parseSubnet gives a prefix length of -1 for text it cannot read.
    if (entry.contains(u'/'))
        return QHostAddress::parseSubnet(entry).second >= 0;
    // A name made of digits and dots alone is a mistyped address, not a name.
    static const QRegularExpression numbers(QStringLiteral("^[0-9.]+$"));
    return hostName.match(entry).hasMatch() && !numbers.match(entry).hasMatch();
}

void CronoNetSenders::Configure(const QString &readerHost, const QString &allowed)
{
    AbortLookups();
    texts_ = {readerHost, allowed};
    configured_ = true;
    anyone_ = false;
    addresses_.clear();
    networks_.clear();

    const QStringList entries = Entries(allowed);
    const QString reader = readerHost.trimmed();
    // The machine's own addresses are read once, here: one gained later is accepted only after
    // another Configure.
    if (entries.isEmpty()) {
        addresses_ = QNetworkInterface::allAddresses();
        addresses_ << QHostAddress(QHostAddress::LocalHost) << QHostAddress(QHostAddress::LocalHostIPv6);
        if (reader.isEmpty())
            return;
        if (QHostAddress address(reader); !address.isNull())
            addresses_ << address;
        else
            Lookup(reader, Problem::ReaderNotFound);
        return;
    }
    for (const QString &entry : entries) {
        if (!ValidEntry(entry))
            Report(entry, Problem::NotValid);
        else if (entry == u"*")
            anyone_ = true;
        else if (QHostAddress address(entry); !address.isNull())
            addresses_ << Plain(address);
        else if (entry.contains(u'/'))
            networks_ << QHostAddress::parseSubnet(entry);
        else
            Lookup(entry, Problem::NotFound);
    }
}

bool CronoNetSenders::ConfiguredFrom(const QString &readerHost, const QString &allowed) const
{
    // The flag tells a fresh object from one configured with two empty texts, which would compare
    // equal.
    return configured_ && texts_ == std::pair{readerHost, allowed};
}

bool CronoNetSenders::Allows(const QHostAddress &address) const
{
    if (anyone_)
        return true;
    if (Pending())
        return false;
    const QHostAddress peer = Plain(address);
    // Both sides go through Plain, since the default rule stores its addresses unconverted.
    for (const QHostAddress &allowed : addresses_)
        if (Plain(allowed).isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    for (const auto &network : networks_)
        if (peer.isInSubnet(network))
            return true;
    return false;
}

void CronoNetSenders::Report(const QString &entry, Problem problem)
{
    if (OnProblem)
        OnProblem(entry, problem);
}

void CronoNetSenders::Lookup(const QString &name, Problem notFound)
{
    struct Request {
        int id = -1;
        bool answered = false;
    };
    // The callback and this method share the request, because the callback may run before
    // lookupHost has returned the id. In that case the id must not be added: nothing would remove
    // it and Pending would stay true.
    auto request = std::make_shared<Request>();
    request->id = QHostInfo::lookupHost(name, this, [this, request, name, notFound](const QHostInfo &info) {
        request->answered = true;
        lookups_.removeOne(request->id);
        const QList<QHostAddress> found = info.addresses();
        for (const QHostAddress &address : found)
            addresses_ << Plain(address);
        if (found.isEmpty())
            Report(name, notFound);
        if (lookups_.isEmpty() && OnResolved)
            OnResolved();
    });
    if (!request->answered)
        lookups_ << request->id;
}

void CronoNetSenders::AbortLookups()
{
    // An aborted lookup does not call back, so an answer to an earlier setting cannot add
    // addresses to the new lists.
    for (const int id : std::as_const(lookups_))
        QHostInfo::abortHostLookup(id);
    lookups_.clear();
}

}  // namespace timing

#include "moc_CronoNetSenders.cpp"
