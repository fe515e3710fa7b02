#include "CellTextCache.h"

#include "KolvarTest.h"

#include "EventLoopWait.h"

#include <QIcon>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWindow>

using namespace timing;

namespace {

struct Celda {
    QString texto;
    Qt::Alignment alineacion;
    int ancho;
    bool negrita;
    bool cursiva;
    bool seleccionada;
    bool subrayada = false;  // same advances, another picture
};

class TextosDeCelda : public ::testing::Test {
protected:
    QStyleOptionViewItem Opcion(const Celda &c) const
    {
        QStyleOptionViewItem o;
        o.initFrom(&vista);
        o.widget = &vista;
        o.rect = QRect(3, 5, c.ancho, 20);
        o.text = c.texto;
        o.features = QStyleOptionViewItem::HasDisplay;
        o.displayAlignment = c.alineacion;
        o.textElideMode = Qt::ElideRight;
        o.font = vista.font();
        o.font.setBold(c.negrita);
        o.font.setItalic(c.cursiva);
        o.font.setUnderline(c.subrayada);
        o.state |= QStyle::State_Enabled | QStyle::State_Active;
        if (c.seleccionada)
            o.state |= QStyle::State_Selected;
        o.backgroundBrush = QColor(200, 220, 255);
        return o;
    }
    static QImage Lienzo()
    {
        QImage i(260, 30, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::white);
        return i;
    }
    QImage ComoElEstilo(const QStyleOptionViewItem &o) const
    {
        QImage i = Lienzo();
        QPainter p(&i);
        vista.style()->drawControl(QStyle::CE_ItemViewItem, &o, &p, &vista);
        return i;
    }
    QImage ConCache(const QStyleOptionViewItem &o)
    {
        QImage i = Lienzo();
        QPainter p(&i);
        cache.Paint(&p, o);
        return i;
    }
    QTreeView vista;
    CellTextCache cache;
};

// Every cell, painted first and painted again from what was kept, is the style's own picture.
TEST_F(TextosDeCelda, PintaComoElEstilo)
{
    const Qt::Alignment izq = Qt::AlignLeft | Qt::AlignVCenter;
    const Qt::Alignment der = Qt::AlignRight | Qt::AlignVCenter;
    const Celda casos[] = {
        {QStringLiteral("12"), der, 40, false, false, false},
        {QStringLiteral("Juan Pérez García"), izq, 200, false, false, false},
        {QStringLiteral("Juan Pérez García"), izq, 200, true, false, true},
        {QStringLiteral("1:23.456"), Qt::AlignCenter, 90, false, true, false},
        {QStringLiteral("1:23.456"), Qt::AlignLeft | Qt::AlignTop, 90, false, false, true},
        // Too wide for the cell: the style elides it.
        {QStringLiteral("Un nombre muy largo que no cabe en la celda"), izq, 90, false, false, false},
        {QStringLiteral("Dos\nlíneas"), izq, 200, false, false, false},
        {QString(), izq, 90, false, false, true},
    };
    for (const Celda &c : casos) {
        const QStyleOptionViewItem o = Opcion(c);
        const QImage estilo = ComoElEstilo(o);
        EXPECT_EQ(ConCache(o), estilo) << c.texto.toStdString();
        EXPECT_EQ(ConCache(o), estilo) << c.texto.toStdString() << " (painted again)";
    }
    EXPECT_GT(cache.LaidOut(), 0);
}

// Cells without a background or with a patterned one, which starts at the cell's corner.
TEST_F(TextosDeCelda, FondosComoElEstilo)
{
    ASSERT_STREQ(vista.style()->metaObject()->className(), "QFusionStyle") << "the style the program runs with here";
    for (const QString &texto : {QStringLiteral("1:23.456"), QString()})
        for (const QBrush &fondo : {QBrush(), QBrush(QColor(30, 40, 50)), QBrush(Qt::red, Qt::Dense4Pattern)}) {
            QStyleOptionViewItem o = Opcion({texto, Qt::AlignCenter, 91, false, false, false});
            o.backgroundBrush = fondo;
            EXPECT_EQ(ConCache(o), ComoElEstilo(o)) << texto.toStdString() << " on " << int(fondo.style());
        }
}

// Around the width where a text stops fitting and the style elides it, each width is still the style's picture.
TEST_F(TextosDeCelda, AnchosEnElLimiteDelTexto)
{
    for (const QString &texto : {QStringLiteral("Juan Pérez García"), QStringLiteral("1:23.456"),
                                 QStringLiteral("Jeff Wolf")})
        for (const Qt::Alignment a : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter})
            for (const bool cursiva : {false, true})
                for (int ancho = 20; ancho <= 140; ++ancho) {
                    const QStyleOptionViewItem o = Opcion({texto, a, ancho, false, cursiva, false});
                    ASSERT_EQ(ConCache(o), ComoElEstilo(o))
                        << texto.toStdString() << " in " << ancho << (cursiva ? " italic" : "");
                }
    EXPECT_GT(cache.LaidOut(), 0);
}

// Cells painted one after the other on one painter: each leaves the painter as it found it, and each is the style's
// picture whatever was painted before it.
TEST_F(TextosDeCelda, DejaElPintorComoEstaba)
{
    QImage i(400, 40, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::white);
    QPainter p(&i);
    p.setPen(QPen(Qt::green, 3));
    p.setBrush(Qt::blue);
    p.setClipRect(QRect(0, 0, 300, 40));
    const Qt::Alignment der = Qt::AlignRight | Qt::AlignVCenter;
    const Celda celdas[] = {
        {QStringLiteral("12"), der, 40, false, false, false},
        {QStringLiteral("Jeff Wolf"), der, 60, false, true, false},
        {QStringLiteral("Un nombre muy largo que no cabe"), der, 60, false, false, false},
        {QStringLiteral("1:23.456"), der, 90, true, false, false},
    };
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (const Celda &c : celdas) {
            cache.Paint(&p, Opcion(c));
            EXPECT_EQ(p.pen(), QPen(Qt::green, 3)) << c.texto.toStdString();
            EXPECT_EQ(p.brush(), QBrush(Qt::blue)) << c.texto.toStdString();
            EXPECT_EQ(p.clipBoundingRect(), QRectF(0, 0, 300, 40)) << c.texto.toStdString();
            EXPECT_EQ(p.font(), QFont()) << c.texto.toStdString();
        }
}

// Fonts get small ids by comparison; past 64 fonts the old ids are forgotten, and a cell in a font met after that is
// still the style's picture.
TEST_F(TextosDeCelda, FuentesSinFin)
{
    FontIds ids;
    bool olvidadas = true;
    QFont base = vista.font();
    for (int n = 0; n < 64; ++n) {
        QFont f = base;
        f.setPointSize(6 + n);
        ASSERT_EQ(ids.Id(f, olvidadas), n);
        EXPECT_FALSE(olvidadas);
    }
    QFont f = base;
    f.setPointSize(6);
    EXPECT_EQ(ids.Id(f, olvidadas), 0);
    EXPECT_FALSE(olvidadas);
    f.setPointSize(200);
    EXPECT_EQ(ids.Id(f, olvidadas), 0);
    EXPECT_TRUE(olvidadas);
    EXPECT_EQ(ids.Id(f, olvidadas), 0);
    EXPECT_FALSE(olvidadas);

    for (int n = 0; n < 70; ++n) {
        QStyleOptionViewItem o = Opcion({QStringLiteral("1:23.456"), Qt::AlignLeft | Qt::AlignVCenter, 120, false, false, false});
        o.font.setPointSize(6 + n % 66);
        ASSERT_EQ(ConCache(o), ComoElEstilo(o)) << n;
    }
}

// The same text in another width or font is laid out anew, never drawn from the other cell's layout.
TEST_F(TextosDeCelda, OtroAnchoOFuenteNoTomaLoGuardado)
{
    const QString texto = QStringLiteral("Rodríguez Martín");
    const Celda pasos[] = {
        {texto, Qt::AlignRight | Qt::AlignVCenter, 200, false, false, false},
        {texto, Qt::AlignRight | Qt::AlignVCenter, 150, false, false, false},
        {texto, Qt::AlignRight | Qt::AlignVCenter, 60, false, false, false},  // now elided
        {texto, Qt::AlignRight | Qt::AlignVCenter, 150, true, false, false},
        {texto, Qt::AlignRight | Qt::AlignVCenter, 150, false, true, false},
        {texto, Qt::AlignRight | Qt::AlignVCenter, 150, false, false, false, true},
        {texto, Qt::AlignLeft | Qt::AlignVCenter, 150, false, false, false},
    };
    for (const Celda &c : pasos) {
        const QStyleOptionViewItem o = Opcion(c);
        EXPECT_EQ(ConCache(o), ComoElEstilo(o)) << c.ancho << (c.negrita ? " bold" : "") << (c.cursiva ? " italic" : "");
    }
    EXPECT_GT(cache.LaidOut(), 0);
}

// What it keeps is bounded: a list whose texts keep changing does not grow it past its size.
TEST_F(TextosDeCelda, GuardaUnNumeroAcotadoDeTextos)
{
    CellTextCache pequena(50);
    QImage i = Lienzo();
    QPainter p(&i);
    for (int n = 0; n < 500; ++n) {
        const QStyleOptionViewItem o =
            Opcion({QString::number(n * 37) + QStringLiteral(".123"), Qt::AlignLeft | Qt::AlignVCenter, 120, false, false, false});
        pequena.Paint(&p, o);
    }
    EXPECT_LE(pequena.Count(), 50);
    EXPECT_GT(pequena.Count(), 0);
}

// A cell with an icon (the car number beside its passing mark): the icon and the text, first and painted again from
// what was kept, are where and as the style draws them, for each side of the icon and each state.
TEST_F(TextosDeCelda, ConIconoComoElEstilo)
{
    QPixmap bandera(16, 16);
    bandera.fill(Qt::white);
    {
        QPainter p(&bandera);
        p.fillRect(0, 0, 8, 8, Qt::black);
        p.fillRect(8, 8, 8, 8, Qt::black);
    }
    const QIcon iconos[] = {vista.style()->standardIcon(QStyle::SP_ArrowUp),
                            vista.style()->standardIcon(QStyle::SP_MessageBoxWarning), QIcon(bandera)};
    struct Caso {
        QString texto;
        Qt::Alignment alineacion;
        int ancho;
        QStyleOptionViewItem::Position lado;
        QSize tamano;
        QStyle::State estado;  // over enabled and active
    };
    const Qt::Alignment der = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment izq = Qt::AlignLeft | Qt::AlignVCenter;
    const Caso casos[] = {
        {QStringLiteral("12"), der, 60, QStyleOptionViewItem::Left, QSize(16, 16), {}},
        {QStringLiteral("7"), izq, 60, QStyleOptionViewItem::Left, QSize(16, 16), {}},
        {QStringLiteral("105"), Qt::AlignCenter, 80, QStyleOptionViewItem::Right, QSize(16, 16), {}},
        {QStringLiteral("33"), der, 60, QStyleOptionViewItem::Left, QSize(12, 12), {}},
        {QStringLiteral("33"), der, 60, QStyleOptionViewItem::Left, QSize(16, 16), QStyle::State_Open},
        // Too narrow beside the icon: the style elides the number.
        {QStringLiteral("123456"), der, 30, QStyleOptionViewItem::Left, QSize(16, 16), {}},
        // No text: the icon alone.
        {QString(), der, 60, QStyleOptionViewItem::Left, QSize(16, 16), {}},
    };
    for (const QIcon &icono : iconos)
        for (const Caso &c : casos)
            for (const bool habilitada : {true, false}) {
                QStyleOptionViewItem o = Opcion({c.texto, c.alineacion, c.ancho, false, false, false});
                o.features |= QStyleOptionViewItem::HasDecoration;
                o.icon = icono;
                o.decorationSize = c.tamano;
                o.decorationPosition = c.lado;
                o.decorationAlignment = Qt::AlignCenter;
                o.state |= c.estado;
                if (!habilitada)
                    o.state &= ~QStyle::State_Enabled;
                const QImage estilo = ComoElEstilo(o);
                EXPECT_EQ(ConCache(o), estilo) << c.texto.toStdString() << " in " << c.ancho << (habilitada ? "" : " disabled");
                EXPECT_EQ(ConCache(o), estilo) << c.texto.toStdString() << " in " << c.ancho << " (painted again)";
            }
    EXPECT_GT(cache.LaidOut(), 0);
}

// A list whose cells are painted through the cache, as the race window's car list paints them.
class DelegadoConCache : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        cache.Paint(painter, o);
    }
    mutable CellTextCache cache;
};

// In a shown list, cells painted again and again are copied from the pictures they left: the screen is what the
// style paints, wherever the cells land (scrolled), and a cell first painted in part (a region cutting it) is not
// kept with what was on the screen beside that part.
TEST(TextosDeCeldaEnVentana, LasCeldasRepintadasSonLoQuePintaElEstilo)
{
    QStandardItemModel modelo(40, 4);
    const QIcon icono = QApplication::style()->standardIcon(QStyle::SP_ArrowUp);
    for (int f = 0; f < modelo.rowCount(); ++f) {
        const QColor fondo = f % 2 ? QColor(235, 240, 255) : QColor(255, 255, 240);
        const QString textos[] = {QString::number(f + 1), QStringLiteral("Piloto número %1").arg(f % 7),
                                  QString::number(f % 5 + 10), QStringLiteral("1:%1.%2").arg(20 + f % 3).arg(f % 4 * 111)};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QStandardItem(textos[c]);
            item->setBackground(fondo);
            item->setForeground(f < 3 ? QColor(Qt::darkRed) : QColor(Qt::black));
            item->setTextAlignment(c == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            if (f < 3) {
                QFont negrita;
                negrita.setBold(true);
                item->setFont(negrita);
            }
            if (c == 0 && f % 4 == 1)
                item->setIcon(icono);
            modelo.setItem(f, c, item);
        }
    }
    QTreeView vista;
    vista.setModel(&modelo);
    vista.setRootIsDecorated(false);
    vista.setUniformRowHeights(true);
    vista.resize(500, 300);
    vista.header()->resizeSection(1, 260);
    QStyledItemDelegate delEstilo;
    DelegadoConCache conCache;
    vista.setItemDelegate(&delEstilo);
    vista.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return vista.windowHandle() && vista.windowHandle()->isExposed(); }));
    ASSERT_STREQ(vista.style()->metaObject()->className(), "QFusionStyle") << "the style the program runs with here";
    const auto pantalla = [&] { return vista.screen()->grabWindow(vista.winId()).toImage(); };
    // Each scroll position as the style paints it, then through the cache, painted until its cells are pictures.
    for (const int fila : {0, 3, 11}) {
        vista.setItemDelegate(&delEstilo);
        vista.verticalScrollBar()->setValue(fila);
        vista.viewport()->repaint();
        const QImage estilo = pantalla();
        vista.setItemDelegate(&conCache);
        for (int vez = 0; vez < 3; ++vez) {
            vista.viewport()->repaint();
            EXPECT_TRUE(pantalla() == estilo) << "scrolled to row " << fila << ", painted " << vez + 1 << " times";
        }
    }
    EXPECT_GT(conCache.cache.Pictures(), 0);

    // A new text painted twice in the left half of its cell only, the right half still showing the old text.
    vista.verticalScrollBar()->setValue(0);
    vista.viewport()->repaint();
    const QModelIndex nombre = modelo.index(4, 1);
    const QRect celda = vista.visualRect(nombre);
    modelo.blockSignals(true);
    modelo.setData(nombre, QStringLiteral("Otro piloto de nombre largo"));
    modelo.blockSignals(false);
    const QRect mitad(celda.left(), celda.top(), celda.width() / 2, celda.height());
    vista.viewport()->repaint(mitad);
    vista.viewport()->repaint(mitad);
    vista.viewport()->repaint(celda);
    vista.viewport()->repaint(celda);
    const QImage conCacheImagen = pantalla();
    vista.setItemDelegate(&delEstilo);
    vista.viewport()->repaint();
    EXPECT_TRUE(conCacheImagen == pantalla());
}

}  // namespace
