#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <utility>

namespace timing {

// Who may deliver readings to the CronoNet server: the entries of the allowed-senders setting (addresses, networks
// as "192.168.1.0/24", host names, "*" for anyone), or, when it is empty, the reader's host and this machine
// (this machine alone when no reader host is set either). Host names are looked up in the background.
class CronoNetSenders : public QObject {
    Q_OBJECT
public:
    explicit CronoNetSenders(QObject *parent = nullptr) : QObject(parent) {}
    ~CronoNetSenders() override;

    // The entries of a setting's text: separated by commas, semicolons or blanks.
    static QStringList Entries(const QString &text);
    // True when an entry is "*", an address, a network or a possible host name.
    static bool ValidEntry(const QString &entry);

    // Takes the two settings; lookups of earlier ones are dropped.
    void Configure(const QString &readerHost, const QString &allowed);
    // Configured from these texts.
    bool ConfiguredFrom(const QString &readerHost, const QString &allowed) const;
    // A host name has not been answered yet: no decision can be made.
    bool Pending() const { return !lookups_.isEmpty(); }
    bool Allows(const QHostAddress &address) const;

    enum class Problem { ReaderNotFound, NotFound, NotValid };

    // Every lookup has been answered.
    std::function<void()> OnResolved;
    // An entry that allows nobody: a host name no address answers to (the reader's host of the default, or an
    // entry of the setting), or an entry that is neither an address, a network nor a host name.
    std::function<void(const QString &entry, Problem problem)> OnProblem;

private:
    void Lookup(const QString &name, Problem notFound);
    void Report(const QString &entry, Problem problem);
    void AbortLookups();

    std::pair<QString, QString> texts_;
    bool configured_ = false;
    bool anyone_ = false;
    QList<QHostAddress> addresses_;
    QList<std::pair<QHostAddress, int>> networks_;
    QList<int> lookups_;
};

}  // namespace timing
