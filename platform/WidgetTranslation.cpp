/*
 * Keeps the source text of each translatable item as a dynamic property of its Qt object and shows
 * the translation. The setters store the source and apply it at once; Retraducir later walks an
 * object tree and applies the stored sources again. Translation therefore starts from the source
 * and not from the text on screen, so languages can be switched repeatedly. Each kind of text has
 * its own property, so one object can carry a text, a tip and a list of entries together.
 */
#include "WidgetTranslation.h"

#include "Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

namespace timing {

namespace {

const char *const PropiedadTexto = "kolvarTexto";
const char *const PropiedadAyuda = "kolvarAyuda";
const char *const PropiedadEntradas = "kolvarEntradas";
const char *const PropiedadPestanas = "kolvarPestanas";
const char *const PropiedadCabeceras = "kolvarCabeceras";

QStringList Traducidos(const QStringList &fuentes)
{
    QStringList t;
    for (const QString &f : fuentes)
        t << platform::Translate(f);
    return t;
}

void PonerTexto(QObject *o, const QString &texto)
{
    // Labels, buttons, group boxes and menus are widgets too, so the plain QWidget case must come
    // last or they would get a window title instead. An object of another type is left as it is.
    if (auto *l = qobject_cast<QLabel *>(o))
        l->setText(texto);
    else if (auto *b = qobject_cast<QAbstractButton *>(o))
        b->setText(texto);
    else if (auto *a = qobject_cast<QAction *>(o))
        a->setText(texto);
    else if (auto *g = qobject_cast<QGroupBox *>(o))
        g->setTitle(texto);
    else if (auto *m = qobject_cast<QMenu *>(o))
        m->setTitle(texto);
    else if (auto *w = qobject_cast<QWidget *>(o))
        w->setWindowTitle(texto);
}

// A tip shows no mnemonic: "Im&primir" reads "Imprimir", "&&" is one "&".
QString SinAtajo(QString texto)
{
    // The pair is parked as \x01 so that removing single marks does not take it: "A && &B" becomes
    // "A & B".
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return texto;
}

void PonerAyuda(QObject *o, QString texto)
{
    texto = SinAtajo(texto);
    if (auto *a = qobject_cast<QAction *>(o))
        a->setToolTip(texto);
    else if (auto *w = qobject_cast<QWidget *>(o))
        w->setToolTip(texto);
}

void PonerEntradas(QComboBox *combo, const QStringList &fuentes)
{
    // Entries are renamed in place, which keeps the selection and the item data.
    for (int i = 0; i < fuentes.size() && i < combo->count(); ++i)
        combo->setItemText(i, platform::Translate(fuentes[i]));
}

void RetraducirObjeto(QObject *o)
{
    const QVariant texto = o->property(PropiedadTexto);
    // A property that was never set reads as an invalid variant, so objects without a stored
    // source are skipped.
    if (texto.isValid())
        PonerTexto(o, platform::Translate(texto.toString()));
    const QVariant ayuda = o->property(PropiedadAyuda);
    if (ayuda.isValid())
        PonerAyuda(o, platform::Translate(ayuda.toString()));
    const QVariant entradas = o->property(PropiedadEntradas);
    if (entradas.isValid())
        if (auto *combo = qobject_cast<QComboBox *>(o))
            PonerEntradas(combo, entradas.toStringList());
    const QVariant pestanas = o->property(PropiedadPestanas);
    if (pestanas.isValid())
        if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            const QStringList titulos = pestanas.toStringList();
            for (int i = 0; i < titulos.size() && i < tabs->count(); ++i)
                tabs->setTabText(i, platform::Translate(titulos[i]));
        }
    const QVariant cabeceras = o->property(PropiedadCabeceras);
    if (cabeceras.isValid())
        if (auto *lista = qobject_cast<QTreeWidget *>(o))
            lista->setHeaderLabels(Traducidos(cabeceras.toStringList()));
}

}  // namespace

void Traducible(QObject *objeto, const char *texto) { Traducible(objeto, QString::fromUtf8(texto)); }

void Traducible(QObject *objeto, const QString &texto)
{
    objeto->setProperty(PropiedadTexto, texto);
    PonerTexto(objeto, platform::Translate(texto));
}

void PestanasTraducibles(QTabWidget *pestanas, const QStringList &titulos)
{
    pestanas->setProperty(PropiedadPestanas, titulos);
    // Surplus titles are not shown but stay stored: with three titles and two tabs, a third tab
    // added later gets its title at the next Retraducir.
    for (int i = 0; i < titulos.size() && i < pestanas->count(); ++i)
        pestanas->setTabText(i, platform::Translate(titulos[i]));
}

void CabecerasTraducibles(QTreeWidget *lista, const QStringList &titulos)
{
    lista->setProperty(PropiedadCabeceras, titulos);
    lista->setHeaderLabels(Traducidos(titulos));
}

void AyudaTraducible(QObject *objeto, const char *texto)
{
    objeto->setProperty(PropiedadAyuda, QString::fromUtf8(texto));
    PonerAyuda(objeto, platform::Translate(texto));
}

void EntradasTraducibles(QComboBox *combo, const QStringList &entradas)
{
    combo->setProperty(PropiedadEntradas, entradas);
    // Wide enough for the entries of whatever language they are translated into later.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Read before clear(), which resets the index to -1. A combo box that had no selection ends on
    // entry 0. Rebuilding drops the item data and can emit currentIndexChanged, so handlers and
    // data are best attached afterwards.
    const int actual = combo->currentIndex();
    combo->clear();
    for (const QString &e : entradas)
        combo->addItem(platform::Translate(e));
    combo->setCurrentIndex(actual < 0 ? 0 : actual);
}

void Retraducir(QObject *raiz)
{
    // findChildren returns descendants at every depth but not the root itself, which is therefore
    // handled first.
    RetraducirObjeto(raiz);
    for (QObject *o : raiz->findChildren<QObject *>())
        RetraducirObjeto(o);
}

}  // namespace timing
