#include "WidgetTranslation.h"

#include "Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QAbstractItemModel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

namespace platform {

namespace {

const char *const PropiedadTexto = "kolvarTexto";
const char *const PropiedadAyuda = "kolvarAyuda";
const char *const PropiedadEntradas = "kolvarEntradas";
const char *const PropiedadPestanas = "kolvarPestanas";
const char *const PropiedadCabeceras = "kolvarCabeceras";
const char *const PropiedadFija = "kolvarSinTraducir";

QStringList Traducidos(const QStringList &fuentes)
{
    QStringList t;
    for (const QString &f : fuentes)
        t << Translate(f);
    return t;
}

void PonerTexto(QObject *o, const QString &texto)
{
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
    // Japanese and Chinese put the key after the text: "印刷(&P)" is "印刷".
    static const QRegularExpression tecla(QStringLiteral("\\s?[(（]&\\w[)）]"));
    texto.remove(tecla);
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
    for (int i = 0; i < fuentes.size() && i < combo->count(); ++i)
        combo->setItemText(i, Translate(fuentes[i]));
}

// The language a switch here left, and what each of its translations was made from, read when first needed.
struct IdiomaDejado {
    QString idioma, nuevo;
    QHash<QString, QStringList> fuentes;
    bool leido = false;
};

IdiomaDejado &Dejado()
{
    static IdiomaDejado d;
    return d;
}

// A text of the language left that several sources share (Japanese 印刷(&P) of "&Imprimir" and "Im&primir") still
// has one translation when all of them read alike in the new language but for the access key: one of them.
QString FuenteComun(const QString &mostrado)
{
    IdiomaDejado &d = Dejado();
    if (d.idioma.isEmpty() || CurrentLanguage() != d.nuevo)
        return {};
    if (!d.leido) {
        QHash<QString, QString> textos;
        ReadCatalogue(d.idioma, textos);
        for (auto it = textos.cbegin(); it != textos.cend(); ++it)
            d.fuentes[it.value()] << it.key();
        for (QStringList &f : d.fuentes)
            f.sort();
        d.leido = true;
    }
    const QStringList fuentes = d.fuentes.value(mostrado);
    if (fuentes.size() < 2)
        return {};
    const QString comun = SinAtajo(Translate(fuentes.first()));
    for (const QString &f : fuentes)
        if (SinAtajo(Translate(f)) != comun)
            return {};
    return fuentes.first();
}

// What a text recognised through the catalogues was, kept beside it: its source and the text it was shown as.
// A text that code changed since shows something else and is recognised again.
QString NuevoTexto(QString &registro, const QString &mostrado)
{
    const QChar corte(0x1f);
    const qsizetype en = registro.indexOf(corte);
    QString fuente = en >= 0 && QStringView(registro).mid(en + 1) == mostrado ? registro.left(en) : SourceOfShown(mostrado);
    if (fuente.isEmpty())
        fuente = FuenteComun(mostrado);
    if (fuente.isEmpty()) {
        registro.clear();
        return mostrado;
    }
    const QString nuevo = Translate(fuente);
    registro = fuente + corte + nuevo;
    return nuevo;
}

QString NuevoTexto(QObject *o, const char *hueco, const QString &mostrado)
{
    if (mostrado.isEmpty())
        return mostrado;
    QString registro = o->property(hueco).toString();
    const QString nuevo = NuevoTexto(registro, mostrado);
    o->setProperty(hueco, registro.isEmpty() ? QVariant() : QVariant(registro));
    return nuevo;
}

// The same for a list of texts (tabs, headings, entries); `todos` asks that every one be recognised, else none
// changes (a combo box of data that happens to hold a catalogue text stays as it is).
template <typename Leer, typename Poner>
void NuevosTextos(QObject *o, const char *hueco, int cuantos, Leer leer, Poner poner, bool todos = false)
{
    QStringList registros = o->property(hueco).toStringList();
    while (registros.size() < cuantos)
        registros << QString();
    QStringList nuevos;
    for (int i = 0; i < cuantos; ++i) {
        const QString mostrado = leer(i);
        nuevos << (mostrado.isEmpty() ? mostrado : NuevoTexto(registros[i], mostrado));
        if (todos && registros[i].isEmpty())
            return;
    }
    for (int i = 0; i < cuantos; ++i)
        if (nuevos[i] != leer(i))
            poner(i, nuevos[i]);
    o->setProperty(hueco, registros);
}

void CabecerasModelo(QAbstractItemModel *modelo)
{
    // Models that compute their headings give them in the new language already; the others keep what was set.
    NuevosTextos(
        modelo, "kolvarFuenteColumnas", modelo->columnCount(),
        [modelo](int i) { return modelo->headerData(i, Qt::Horizontal).toString(); },
        [modelo](int i, const QString &t) { modelo->setHeaderData(i, Qt::Horizontal, t, Qt::DisplayRole); });
}

// The tip an action shows by itself: its text without mnemonics and without "...".
QString AyudaPropia(const QAction *a)
{
    QString t = SinAtajo(a->text());
    t.remove(QStringLiteral("..."));
    return t.trimmed();
}

// The texts that no mark covers, recognised through the catalogues.
void RetraducirReconocidos(QObject *o)
{
    const bool marcado = o->property(PropiedadTexto).isValid();
    if (!o->property(PropiedadAyuda).isValid()) {
        if (auto *a = qobject_cast<QAction *>(o)) {
            // Only a tip of its own: the one it makes of its text follows the text.
            if (const QString tip = a->toolTip(); tip != AyudaPropia(a))
                if (const QString nuevo = NuevoTexto(o, "kolvarFuenteAyuda", tip); nuevo != tip)
                    a->setToolTip(nuevo);
        } else if (auto *w = qobject_cast<QWidget *>(o)) {
            if (const QString tip = w->toolTip(), nuevo = NuevoTexto(o, "kolvarFuenteAyuda", tip); nuevo != tip)
                w->setToolTip(nuevo);
        }
    }
    if (auto *a = qobject_cast<QAction *>(o)) {
        if (!marcado)
            if (const QString nuevo = NuevoTexto(o, "kolvarFuenteTexto", a->text()); nuevo != a->text())
                a->setText(nuevo);
        return;
    }
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return;
    const bool conTexto = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
                          qobject_cast<QGroupBox *>(w) || qobject_cast<QMenu *>(w);
    if (!marcado || conTexto)
        w->setWindowTitle(NuevoTexto(o, "kolvarFuenteTitulo", w->windowTitle()));
    if (!marcado) {
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(NuevoTexto(o, "kolvarFuenteTexto", l->text()));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(NuevoTexto(o, "kolvarFuenteTexto", b->text()));
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(NuevoTexto(o, "kolvarFuenteTexto", g->title()));
    }
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setPlaceholderText(NuevoTexto(o, "kolvarFuenteMarca", e->placeholderText()));
    if (auto *c = qobject_cast<QComboBox *>(w); c && !c->isEditable() && !o->property(PropiedadEntradas).isValid())
        NuevosTextos(
            o, "kolvarFuenteEntradas", c->count(), [c](int i) { return c->itemText(i); },
            [c](int i, const QString &t) { c->setItemText(i, t); }, true);
    if (auto *t = qobject_cast<QTabWidget *>(w); t && !o->property(PropiedadPestanas).isValid())
        NuevosTextos(
            o, "kolvarFuentePestanas", t->count(), [t](int i) { return t->tabText(i); },
            [t](int i, const QString &texto) { t->setTabText(i, texto); });
    if (auto *a = qobject_cast<QTreeWidget *>(w); a && !o->property(PropiedadCabeceras).isValid())
        NuevosTextos(
            o, "kolvarFuenteCabeceras", a->columnCount(), [a](int i) { return a->headerItem()->text(i); },
            [a](int i, const QString &texto) { a->headerItem()->setText(i, texto); });
    if (auto *tabla = qobject_cast<QTableWidget *>(w)) {
        NuevosTextos(
            o, "kolvarFuenteColumnas", tabla->columnCount(),
            [tabla](int i) { return tabla->horizontalHeaderItem(i) ? tabla->horizontalHeaderItem(i)->text() : QString(); },
            [tabla](int i, const QString &texto) { tabla->horizontalHeaderItem(i)->setText(texto); });
        NuevosTextos(
            o, "kolvarFuenteFilas", tabla->rowCount(),
            [tabla](int i) { return tabla->verticalHeaderItem(i) ? tabla->verticalHeaderItem(i)->text() : QString(); },
            [tabla](int i, const QString &texto) { tabla->verticalHeaderItem(i)->setText(texto); });
    } else if (auto *vista = qobject_cast<QAbstractItemView *>(w); vista && vista->model() &&
                                                                   !qobject_cast<QTreeWidget *>(w)) {
        CabecerasModelo(vista->model());
    }
}

void RetraducirObjeto(QObject *o)
{
    // An action's tip that is its text (its own or one set alike) follows the text.
    auto *accion = qobject_cast<QAction *>(o);
    const bool ayudaDelTexto = accion && accion->toolTip() == AyudaPropia(accion);
    const QVariant texto = o->property(PropiedadTexto);
    if (texto.isValid())
        PonerTexto(o, Translate(texto.toString()));
    const QVariant ayuda = o->property(PropiedadAyuda);
    if (ayuda.isValid())
        PonerAyuda(o, Translate(ayuda.toString()));
    const QVariant entradas = o->property(PropiedadEntradas);
    if (entradas.isValid())
        if (auto *combo = qobject_cast<QComboBox *>(o))
            PonerEntradas(combo, entradas.toStringList());
    const QVariant pestanas = o->property(PropiedadPestanas);
    if (pestanas.isValid())
        if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            const QStringList titulos = pestanas.toStringList();
            for (int i = 0; i < titulos.size() && i < tabs->count(); ++i)
                tabs->setTabText(i, Translate(titulos[i]));
        }
    const QVariant cabeceras = o->property(PropiedadCabeceras);
    if (cabeceras.isValid())
        if (auto *lista = qobject_cast<QTreeWidget *>(o))
            lista->setHeaderLabels(Traducidos(cabeceras.toStringList()));
    RetraducirReconocidos(o);
    if (ayudaDelTexto && !ayuda.isValid() && accion->toolTip() != AyudaPropia(accion))
        accion->setToolTip(AyudaPropia(accion));
}

}  // namespace

void Traducible(QObject *objeto, const char *texto) { Traducible(objeto, QString::fromUtf8(texto)); }

void Traducible(QObject *objeto, const QString &texto)
{
    objeto->setProperty(PropiedadTexto, texto);
    PonerTexto(objeto, Translate(texto));
}

void PestanasTraducibles(QTabWidget *pestanas, const QStringList &titulos)
{
    pestanas->setProperty(PropiedadPestanas, titulos);
    for (int i = 0; i < titulos.size() && i < pestanas->count(); ++i)
        pestanas->setTabText(i, Translate(titulos[i]));
}

void CabecerasTraducibles(QTreeWidget *lista, const QStringList &titulos)
{
    lista->setProperty(PropiedadCabeceras, titulos);
    lista->setHeaderLabels(Traducidos(titulos));
}

void AyudaTraducible(QObject *objeto, const char *texto)
{
    objeto->setProperty(PropiedadAyuda, QString::fromUtf8(texto));
    PonerAyuda(objeto, Translate(texto));
}

void EntradasTraducibles(QComboBox *combo, const QStringList &entradas)
{
    combo->setProperty(PropiedadEntradas, entradas);
    // Wide enough for the entries of whatever language they are translated into later.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const int actual = combo->currentIndex();
    combo->clear();
    for (const QString &e : entradas)
        combo->addItem(Translate(e));
    combo->setCurrentIndex(actual < 0 ? 0 : actual);
}

void SinTraducir(QWidget *ventana) { ventana->setProperty(PropiedadFija, true); }

namespace {

void RetraducirArbol(QObject *raiz)
{
    RetraducirObjeto(raiz);
    for (QObject *o : raiz->children())
        if (!o->property(PropiedadFija).toBool())
            RetraducirArbol(o);
}

}  // namespace

void RetraducirVentana(QObject *raiz)
{
    // Menus and dialogs of a window that keeps its language are windows of their own.
    for (QObject *o = raiz; o; o = o->parent())
        if (o->property(PropiedadFija).toBool())
            return;
    RetraducirArbol(raiz);
}

bool CambiarIdiomaVentanas(const QString &codigo)
{
    const QString antes = CurrentLanguage();
    const bool hay = SetLanguage(codigo);
    if (CurrentLanguage().compare(antes, Qt::CaseInsensitive) != 0)
        Dejado() = {antes, CurrentLanguage(), {}, false};
    const QWidgetList ventanas = QApplication::topLevelWidgets();
    for (QWidget *w : ventanas)
        RetraducirVentana(w);
    // A widget hands the event on to its children.
    for (QWidget *w : ventanas) {
        QEvent cambio(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &cambio);
    }
    // Longer texts need more room: a shown window, or a window inside a workspace, that is now smaller than what its
    // layout needs grows to it (never shrinks, so what the user sized stays).
    // Each nested layout tells its parent's in an event of its own.
    for (int nivel = 0; nivel < 12; ++nivel)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *w : QApplication::allWidgets()) {
        if (!w->isVisible() || !(w->isWindow() || qobject_cast<QMdiSubWindow *>(w)) || !w->layout() ||
            (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
            continue;
        const QSize falta = w->minimumSizeHint().expandedTo(w->layout()->minimumSize());
        if (falta.width() > w->width() || falta.height() > w->height())
            w->resize(w->size().expandedTo(falta));
    }
    return hay;
}

}  // namespace platform
