#pragma once

#include <QSqlDatabase>
#include <QString>

namespace platform {

// A transaction that rolls back unless Commit is called: leaving the scope by an exception undoes every write.
// On SQLite the outermost one takes the write lock at once (BEGIN IMMEDIATE), so that it waits for another
// program's writer instead of failing half-way; one opened inside another becomes a savepoint.
class SqlTransaction {
public:
    explicit SqlTransaction(const QSqlDatabase &db);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void Commit();
    void Rollback();
    bool Active() const { return active_; }

private:
    QSqlDatabase db_;
    QString savepoint_;  // empty for the outermost transaction
    bool sqlite_ = false;
    bool active_ = false;
};

}  // namespace platform
