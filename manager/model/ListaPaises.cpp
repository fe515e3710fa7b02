/*
 * Keeps the country table in memory to go from name to code and back. The lookups work on the
 * stored names, while EnIdiomaMostrado hands out a translated, sorted copy and leaves the list as
 * it was, so GetIso may not find a name taken from that copy.
 */
#include "ListaPaises.h"

#include "SqlQuery.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QCollator>
#include <QHash>

#include <algorithm>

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

QList<TPais> TListaPaises::EnIdiomaMostrado() const
{
    // The names of the language shown, read again after a switch of language.
    static QHash<QString, QString> nombres;
    // One cache serves all the lists; the catalogue is read only when the language generation
    // differs from the one remembered here.
    static int generacion = -1;
    if (generacion != platform::LanguageGeneration()) {
        nombres.clear();
        platform::ReadCatalogue(platform::CurrentLanguage(), nombres, QStringLiteral("countries"));
        generacion = platform::LanguageGeneration();
    }
    QList<TPais> lista = items_;
    for (TPais &p : lista)
        p.nombre = nombres.value(p.nombre, p.nombre);
    // The order follows the translated names, so sorting has to come after the loop above. Equal
    // names keep the table's order.
    QCollator orden(platform::LanguageLocale());
    orden.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lista.begin(), lista.end(),
                     [&orden](const TPais &a, const TPais &b) { return orden.compare(a.nombre, b.nombre) < 0; });
    return lista;
}

}  // namespace manager
