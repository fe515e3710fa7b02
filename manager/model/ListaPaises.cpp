#include "ListaPaises.h"

#include "SqlQuery.h"
#include "uFormatW.h"

namespace manager {

void TListaPaises::CargaListaFromDB(const QSqlDatabase &db)
{
    platform::SqlQuery q(db, QStringLiteral("SELECT printable_name, iso FROM country"));
    q.Exec();
    while (q.Next())
        items_.append({TrimW(q.Value(0).toString()), TrimW(q.Value(1).toString())});
}

QString TListaPaises::GetIso(const QString &nombre) const
{
    for (const auto &p : items_)
        if (p.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return p.iso;
    return {};
}

QString TListaPaises::GetNombre(const QString &iso) const
{
    const int i = GetIndex(iso);
    return i < 0 ? QString() : items_.at(i).nombre;
}

int TListaPaises::GetIndex(const QString &iso) const
{
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i).iso == iso)
            return i;
    return -1;
}

}  // namespace manager
