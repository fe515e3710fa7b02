#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace manager {

// One country of table `country`.
struct TPais {
    QString nombre;  // printable name
    QString iso;     // two-letter code
};

// The countries of the driver dialog's country box, in the order the table gives them.
class TListaPaises {
public:
    // Appends every row of `country`; throws platform::SqlError when the table cannot be read.
    void CargaListaFromDB(const QSqlDatabase &db);
    // The code of the first country of that name (case ignored); empty when none.
    QString GetIso(const QString &nombre) const;
    // The name of the first country with exactly that code; empty when none.
    QString GetNombre(const QString &iso) const;
    int GetIndex(const QString &iso) const;
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    const TPais &Items(int i) const { return items_.at(i); }
    // Every country by its name in the language shown (the stored name where that language has none), in that
    // language's alphabetical order.
    QList<TPais> EnIdiomaMostrado() const;

private:
    QList<TPais> items_;
};

}  // namespace manager
