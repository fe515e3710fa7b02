/*
 * Keeps the short list of recent races and moves it between the ini file, memory and menu
 * captions. A caption joins a menu number and the race text, and no separate copy of the text is
 * held, so saving cuts it back out of the caption. Loading and renewing number the surviving
 * entries by their position in the new list, which closes the gaps left by skipped ones.
 */
#include "uRecientes.h"

#include "IniFile.h"
#include "uDatosUtil.h"

namespace manager {

namespace {
const QString kSeccionRecientes = QStringLiteral("PRUEBAS_RECIENTES");
const QString kSeparadorCaption = QStringLiteral(" - ");

// The "&" makes the number the menu item's keyboard mnemonic. The text is inserted last, so a "%1"
// inside a race name is left as it is.
QString CaptionReciente(int numero, const QString &texto)
{
    return QStringLiteral("&%1 - %2").arg(numero).arg(texto);
}

// "championship: race"; a race without championship is its name alone.
QString TextoReciente(const QString &tituloCampeonato, const QString &nombre)
{
    return UnirTitulo({tituloCampeonato, nombre}, QStringLiteral(": "));
}
}  // namespace

void TListaRecientes::Cargar(const platform::IniFile &ini)
{
    items_.clear();
    const int n = ini.readInteger(kSeccionRecientes, QStringLiteral("Contador"), 0);
    // Skipped entries do not use up a place: the loop goes on to later keys until six valid ones
    // are found or the stored count is reached.
    for (int k = 1; k <= n && items_.size() < MaxRecientes; ++k) {
        const QString valor = ini.readString(kSeccionRecientes, QStringLiteral("Prueba%1").arg(k));
        // Only the first comma separates, so the text may hold more. "12, Copa: Final" gives id 12
        // and, as first entry, the caption "&1 - Copa: Final".
        const qsizetype coma = valor.indexOf(QLatin1Char(','));
        if (coma < 0)
            continue;
        bool ok = false;
        const int id = valor.left(coma).trimmed().toInt(&ok);
        QString texto = valor.mid(coma + 1).trimmed();
        // Older lists stored a race without championship as ": race".
        if (texto.startsWith(QLatin1Char(':')))
            texto = texto.mid(1).trimmed();
        if (!ok || id <= 0 || texto.isEmpty())
            continue;
        items_.append({id, CaptionReciente(int(items_.size()) + 1, texto)});
    }
}

void TListaRecientes::Agregar(int pruebaId, const QString &tituloCampeonato, const QString &nombre)
{
    const QString texto = TextoReciente(tituloCampeonato, nombre);
    // A race already listed keeps its place, and its text is refreshed from the arguments.
    for (qsizetype i = 0; i < items_.size(); ++i) {
        if (items_[i].pruebaId == pruebaId) {
            items_[i].caption = CaptionReciente(int(i) + 1, texto);
            return;
        }
    }
    items_.prepend({pruebaId, CaptionReciente(int(items_.size()) + 1, texto)});
    while (items_.size() > MaxRecientes)
        items_.removeLast();
}

void TListaRecientes::Renovar(const std::function<bool(int, QString &, QString &)> &buscar)
{
    QList<Item> quedan;
    // buscar fills titulo and nombre through its references; an entry for which it returns false
    // is left out of the new list.
    for (const Item &item : std::as_const(items_)) {
        QString titulo, nombre;
        if (buscar(item.pruebaId, titulo, nombre))
            quedan.append({item.pruebaId, CaptionReciente(int(quedan.size()) + 1, TextoReciente(titulo, nombre))});
    }
    items_ = quedan;
}

void TListaRecientes::Grabar(platform::IniFile &ini) const
{
    platform::IniFile::Batch lote(ini);
    // Loading stops at this count, so higher-numbered keys left from a longer list are ignored.
    ini.writeInteger(kSeccionRecientes, QStringLiteral("Contador"), Count());
    for (qsizetype k = 0; k < items_.size(); ++k) {
        const Item &item = items_[k];
        // The first separator is the one after the number, so later ones stay in the text: "&2 -
        // Copa - Final" is cut at 2 and leaves "Copa - Final".
        const qsizetype sep = item.caption.indexOf(kSeparadorCaption);
        if (sep < 0)
            continue;
        ini.writeString(kSeccionRecientes, QStringLiteral("Prueba%1").arg(k + 1),
                        QStringLiteral("%1, %2").arg(item.pruebaId).arg(item.caption.mid(sep + kSeparadorCaption.size())));
    }
}

}  // namespace manager
