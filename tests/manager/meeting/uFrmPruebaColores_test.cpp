// The colours of the results page's detail list: who goes straight to the final, who starts the final from pole,
// who was disqualified, and which of a heat's transponders and frequencies clash.

#include "ColoresFilas.h"
#include "PruebaTestSupport.h"

#include "uManga.h"
#include "VclColor.h"

#include <QTreeWidgetItem>

#include <map>

namespace {

using manager::TFrmPrueba;

const QColor Gris(0x60, 0x60, 0x60);

class ColoresDetalle : public testsupport::PruebaVentana {
protected:
    // Five drivers: heat A holds 1, 2 and 3, heat B 4 and 5, each heat raced once (driver 1 fastest, then 2...).
    // Two go straight to the final. Final A holds 1, 2 and 3, driver 1 (best of the heats) starting from pole;
    // final B holds 4 and 5, driver 5 disqualified. In heat A drivers 1 and 3 share a transponder and drivers 1 and 2 a frequency.
    void SetUp() override
    {
        PruebaVentana::SetUp();
        pruebaId = CarreraUnaSerie(QStringLiteral("Open"), 2);
        const struct {
            int manga, slot, final, parrilla, frecuencia;
            const char *transponder;
        } pilotos[] = {{1, 1, 1, 1, 27, "101"}, {1, 2, 1, 2, 27, "102"}, {1, 3, 1, 3, 40, "101"},
                       {2, 1, 2, 1, 27, "104"}, {2, 2, 2, 2, 40, "105"}};
        for (int i = 1; i <= 5; ++i) {
            const auto &d = pilotos[i - 1];
            const QString nombre = QStringLiteral("Piloto %1").arg(i, 2, 10, QLatin1Char('0'));
            auto *e = Inscribir(pruebaId, Piloto(nombre), 1, d.manga, d.slot);
            e->transponder = QString::fromLatin1(d.transponder);
            e->frecuencia = d.frecuencia;
            e->final = d.final;
            e->Grabar(db());
            ids[nombre] = e->inscripcion_id;
            Fila(e->inscripcion_id, 0, d.manga, 1, d.slot, 21 - i, 300000 + i * 1000);
            e->InsertarFinal(db(), d.final, 0, d.parrilla);
            Fila(e->inscripcion_id, 1, d.final, 1, d.parrilla, 30 - i, 400000 + i * 1000, 20000, i == 5);
        }
        v = Ventana(pruebaId);
        v->PageControl1->setCurrentIndex(2);
    }

    bool Mostrar(const QStringList &ruta) const
    {
        QTreeWidgetItem *item = NodoArbol(v->TVCarreras, ruta);
        if (item)
            v->TVCarreras->setCurrentItem(item);
        return item != nullptr;
    }
    int Columna(const QString &titulo) const { return ColumnaDeTitulo(v->LVDetalle, titulo); }
    // The detail row of a driver, by the name it shows.
    const QTreeWidgetItem *Fila(const QString &nombre) const
    {
        const int c = Columna(QStringLiteral("Piloto"));
        for (int i = 0; c >= 0 && i < v->LVDetalle->topLevelItemCount(); ++i)
            if (v->LVDetalle->topLevelItem(i)->text(c) == nombre)
                return v->LVDetalle->topLevelItem(i);
        return nullptr;
    }
    int Indice(const QTreeWidgetItem *fila) const { return v->LVDetalle->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(fila)); }
    manager::TInscripcion *Entrada(const QString &nombre) const { return v->Resultados().Inscripciones.Buscar(ids.at(nombre)); }

    using PruebaVentana::Fila;

    int pruebaId = 0;
    std::map<QString, int> ids;
    std::unique_ptr<TFrmPrueba> v;
};

// The qualifying classification: the first two rows (straight to the final) bold on the shaded colour, the others
// plain in grey; an entry with a conflict mark in red.
TEST_F(ColoresDetalle, TheDriversThatGoStraightToTheFinalAreBoldOnTheShadedColour)
{
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias")}));
    ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 5);
    for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *fila = v->LVDetalle->topLevelItem(i);
        const bool directo = i < 2;
        for (int c = 0; c < v->LVDetalle->columnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << i << ", column " << c);
            EXPECT_EQ(fila->font(c).bold(), directo);
            EXPECT_EQ(fila->background(c).color(), directo ? manager::Sombreado(manager::ColorFila(i)) : manager::ColorFila(i));
            EXPECT_EQ(fila->foreground(c).color(), directo ? QColor(Qt::black) : Gris);
        }
    }

    // Driver 3 shares heat A's transponder with driver 1: showing the heat marks him.
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")}));
    ASSERT_TRUE(Entrada(QStringLiteral("Piloto 03"))->Conflicto);
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias")}));
    const QTreeWidgetItem *marcado = Fila(QStringLiteral("Piloto 03"));
    ASSERT_TRUE(marcado);
    EXPECT_EQ(marcado->foreground(0).color(), QColor(Qt::red));
    EXPECT_EQ(Fila(QStringLiteral("Piloto 04"))->foreground(0).color(), Gris);
}

// The finals classification: final A's rows shaded, the others grey on the plain colour; the pole sitter of a final
// in blue; a disqualified result white on red; a conflict mark in red over the pole's blue.
TEST_F(ColoresDetalle, TheFinalsClassificationShowsThePoleSitterInBlue)
{
    ASSERT_TRUE(Mostrar({QStringLiteral("Finales")}));
    ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 5);
    ASSERT_EQ(Entrada(QStringLiteral("Piloto 01"))->posicion_para_final, 1);
    const struct {
        const char *piloto;
        bool sombreado;
        QColor fondo, texto;
    } casos[] = {
        {"Piloto 01", true, {}, Qt::blue},  // pole
        {"Piloto 02", true, {}, Qt::black},
        {"Piloto 03", true, {}, Qt::black},
        {"Piloto 04", false, {}, Qt::black},
        {"Piloto 05", false, Qt::red, Qt::white},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.piloto);
        const QTreeWidgetItem *fila = Fila(QString::fromLatin1(c.piloto));
        ASSERT_TRUE(fila);
        const QColor base = manager::ColorFila(Indice(fila));
        const QColor fondo = c.fondo.isValid() ? c.fondo : c.sombreado ? manager::Sombreado(base) : base;
        const QColor texto = !c.sombreado && c.texto == QColor(Qt::black) ? Gris : c.texto;
        for (int col = 0; col < v->LVDetalle->columnCount(); ++col) {
            EXPECT_EQ(fila->background(col).color(), fondo) << "column " << col;
            EXPECT_EQ(fila->foreground(col).color(), texto) << "column " << col;
            EXPECT_FALSE(fila->font(col).bold());
        }
    }

    // A conflict mark wins over the pole's blue.
    Entrada(QStringLiteral("Piloto 01"))->Conflicto = true;
    v->BtnActualizarVistaCarreraClick();
    const QTreeWidgetItem *marcado = Fila(QStringLiteral("Piloto 01"));
    ASSERT_TRUE(marcado);
    EXPECT_EQ(marcado->foreground(0).color(), QColor(Qt::red));
}

// A heat: the transponder and the frequency cells each take the colour of the group they clash in, in white, so
// that the two drivers of one clash share a colour; a driver without a clash keeps the row's colours.
TEST_F(ColoresDetalle, AHeatShowsWhichOfTheTwoValuesClashesAndWithWhom)
{
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A")}));
    const int transponder = Columna(QStringLiteral("Transponder")), frecuencia = Columna(QStringLiteral("Frecuencia"));
    ASSERT_EQ(transponder, 2);
    ASSERT_EQ(frecuencia, 3);
    const QTreeWidgetItem *p1 = Fila(QStringLiteral("Piloto 01")), *p2 = Fila(QStringLiteral("Piloto 02")),
                          *p3 = Fila(QStringLiteral("Piloto 03"));
    ASSERT_TRUE(p1 && p2 && p3);
    auto coloreada = [](const QTreeWidgetItem *f, int c) {
        return f->background(c).color() != manager::ColorFila(f->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(f)));
    };
    // Drivers 1 and 3: one transponder, one colour; drivers 1 and 2: one frequency, another colour.
    EXPECT_TRUE(coloreada(p1, transponder));
    EXPECT_EQ(p1->background(transponder).color(), p3->background(transponder).color());
    EXPECT_EQ(p1->foreground(transponder).color(), QColor(Qt::white));
    EXPECT_TRUE(coloreada(p1, frecuencia));
    EXPECT_EQ(p1->background(frecuencia).color(), p2->background(frecuencia).color());
    EXPECT_EQ(p2->foreground(frecuencia).color(), QColor(Qt::white));
    // Each cell only where its own value clashes.
    EXPECT_FALSE(coloreada(p2, transponder));
    EXPECT_EQ(p2->foreground(transponder).color(), QColor(Qt::black));
    EXPECT_FALSE(coloreada(p3, frecuencia));
    for (const QTreeWidgetItem *f : {p1, p2, p3})
        for (int c : {0, 1})
            EXPECT_FALSE(coloreada(f, c));
    // Both later drivers carry the mark (and its icon); the first of a clash does not.
    EXPECT_TRUE(Entrada(QStringLiteral("Piloto 02"))->Conflicto);
    EXPECT_TRUE(Entrada(QStringLiteral("Piloto 03"))->Conflicto);
    EXPECT_FALSE(Entrada(QStringLiteral("Piloto 01"))->Conflicto);

    // Heat B has no clash: its rows keep their colours.
    ASSERT_TRUE(Mostrar({QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga B")}));
    for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i)
        for (int c = 0; c < v->LVDetalle->columnCount(); ++c) {
            EXPECT_EQ(v->LVDetalle->topLevelItem(i)->background(c).color(), manager::ColorFila(i));
            EXPECT_EQ(v->LVDetalle->topLevelItem(i)->foreground(c).color(), QColor(Qt::black));
        }
}

}  // namespace
