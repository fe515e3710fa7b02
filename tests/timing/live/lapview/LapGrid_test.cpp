#include "LapViewTestSupport.h"

#include "uGlobal.h"

using namespace timing;
using namespace lapviewtest;

namespace {

struct CasoMarca {
    double tiempo;       // seconds
    double referencia;   // seconds
    double muyBuena, buena, mala, factor;
    bool parte;
    int marca;
};

class MarcaTest : public ::testing::TestWithParam<CasoMarca> {};

TEST_P(MarcaTest, MarcaPorUmbrales)
{
    const CasoMarca c = GetParam();
    TVueltaCorredor v, otra;
    v.TiempoVuelta = S(c.tiempo);
    if (c.parte)
        v.Siguiente = &otra;
    const UmbralesVuelta u = UmbralesVuelta::Calcular(S(c.referencia), S(c.muyBuena), S(c.buena), S(c.mala), c.factor);
    EXPECT_EQ(MarcaCalidad(v, u), c.marca);
}

INSTANTIATE_TEST_SUITE_P(
    Umbrales, MarcaTest,
    ::testing::Values(
        // Equality with the very-good threshold is very good; with the bad one, bad.
        CasoMarca{10.0, 10.0, 0, 1, 2, 2, false, MarcaMuyBuena}, CasoMarca{10.5, 10.0, 0, 1, 2, 2, false, MarcaBuena},
        CasoMarca{11.0, 10.0, 0, 1, 2, 2, false, MarcaBuena}, CasoMarca{11.5, 10.0, 0, 1, 2, 2, false, MarcaNormal},
        CasoMarca{12.0, 10.0, 0, 1, 2, 2, false, MarcaMala}, CasoMarca{20.0, 10.0, 0, 1, 2, 2, false, MarcaMuyMala},
        // Offsets 0 and factor 0: everything above the reference is very bad, at or below it very good.
        CasoMarca{10.001, 10.0, 0, 0, 0, 0, false, MarcaMuyMala}, CasoMarca{9.0, 10.0, 0, 0, 0, 0, false, MarcaMuyBuena},
        CasoMarca{10.0, 10.0, 0, 0, 0, 0, false, MarcaMuyBuena},
        // A split part is marked as such whatever its time.
        CasoMarca{30.0, 10.0, 0, 1, 2, 2, true, MarcaDesdoblada}));

TEST(ReferenciaVueltasTest, ValorDesconocidoEsMediaPiloto)
{
    EXPECT_EQ(ReferenciaDesdeAjuste(0), RefMediaPiloto);
    EXPECT_EQ(ReferenciaDesdeAjuste(1), RefMinCircuito);
    EXPECT_EQ(ReferenciaDesdeAjuste(2), RefMejorPiloto);
    EXPECT_EQ(ReferenciaDesdeAjuste(5), RefMediaPiloto);
    EXPECT_EQ(ReferenciaDesdeAjuste(-1), RefMediaPiloto);
}

class RejillaTest : public ::testing::Test {
protected:
    RejillaTest() : carrera_(2), rejilla_(host_)
    {
        rejilla_.Vincular(&carrera_.vueltas);
        rejilla_.CargarCoches(carrera_.lista);
    }
    LapGridHost host_;
    Carrera carrera_;
    LapGridModel rejilla_;
};

TEST_F(RejillaTest, VueltaQueSaltaFilasDejaLaIntermediaVacia)
{
    for (int i = 0; i < 3; ++i)
        carrera_.Vuelta(1, 30, &rejilla_);
    ASSERT_EQ(rejilla_.Filas(), 4);
    // Car 2 comes with its fifth lap while the grid has 3 lap rows.
    TCoche *c2 = carrera_.lista[1];
    auto *v = new TVueltaCorredor;
    v->Coche = c2;
    v->NumeroVuelta = 5;
    v->TiempoVuelta = S(31);
    v->TiempoTotal = S(155);
    c2->Vueltas = 5;
    carrera_.vueltas.AgregarVuelta(v);
    rejilla_.AgregarVuelta(v);
    EXPECT_EQ(rejilla_.Filas(), 6);
    EXPECT_EQ(rejilla_.rowCount(), 5);
    for (int c = 1; c < rejilla_.Columnas(); ++c)
        EXPECT_EQ(rejilla_.Celda(c, 4), nullptr);
    EXPECT_EQ(rejilla_.Celda(2, 5), v);
    EXPECT_TRUE(rejilla_.FilaVueltas(5).contains(v));
    EXPECT_EQ(rejilla_.TextoCelda(0, 4), QStringLiteral("4"));
}

TEST_F(RejillaTest, VueltaCeroSeIgnora)
{
    auto *v = new TVueltaCorredor;
    v->Coche = carrera_.lista[0];
    v->NumeroVuelta = 0;
    carrera_.vueltas.AgregarVuelta(v);
    rejilla_.AgregarVuelta(v);
    EXPECT_EQ(rejilla_.Filas(), 2);
    EXPECT_EQ(rejilla_.NumeroFilasVueltas(), 0);
}

TEST_F(RejillaTest, CopiaTerminaCadaCeldaConTabulador)
{
    carrera_.Vuelta(1, 30, &rejilla_);
    carrera_.Vuelta(2, 31.5, &rejilla_);
    const QString texto = rejilla_.TextoCopia();
    const QStringList lineas = texto.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    for (const QString &l : lineas)
        EXPECT_EQ(l.count(QLatin1Char('\t')), 3) << l;
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("Num.\tPiloto 1\tPiloto 2\t")));
    EXPECT_EQ(lineas[1], QStringLiteral("1\t") + TiempoATexto(3, S(30)) + QStringLiteral("\t") +
                             TiempoATexto(3, S(31.5)) + QStringLiteral("\t"));
}

TEST_F(RejillaTest, FilasOrdenadasPorTiempoTotal)
{
    carrera_.Vuelta(1, 32, &rejilla_);
    carrera_.Vuelta(2, 30, &rejilla_);
    ASSERT_EQ(rejilla_.FilaVueltas(1).size(), 2);
    EXPECT_EQ(rejilla_.FilaVueltas(1)[0]->Coche, carrera_.lista[1]);
}

// A grid of three cars bound to their session.
struct RejillaDeTres {
    RejillaDeTres() { rejilla.Vincular(&carrera.vueltas); }
    LapGridHost host;
    Carrera carrera{3};
    LapGridModel rejilla{host};
};

TEST(RejillaPuestos, CadaFilaDaElPuestoDeCadaCocheEnEsaVuelta)
{
    RejillaDeTres r;
    Carrera &carrera = r.carrera;
    LapGridModel &rejilla = r.rejilla;
    rejilla.CargarCoches(carrera.lista);
    // Lap 1: car 2 first, then 3, then 1. Lap 2: car 1 has caught up with everyone; car 3 has no second lap.
    carrera.Vuelta(1, 33, &rejilla);
    carrera.Vuelta(2, 30, &rejilla);
    carrera.Vuelta(3, 31, &rejilla);
    carrera.Vuelta(1, 25, &rejilla);
    carrera.Vuelta(2, 30, &rejilla);
    const struct {
        int fila;
        int puestos[3];  // of columns 1..3
    } casos[] = {{1, {2, 0, 1}}, {2, {0, 1, -1}}, {3, {-1, -1, -1}}, {0, {-1, -1, -1}}};
    for (const auto &caso : casos)
        for (int c = 1; c <= 3; ++c)
            EXPECT_EQ(rejilla.PuestoEnFila(c, caso.fila), caso.puestos[c - 1]) << caso.fila << "/" << c;
    EXPECT_EQ(rejilla.NumeroFilasVueltas(), 2);
    const QList<TVueltaCorredor *> fila1 = rejilla.FilaVueltas(1);
    ASSERT_EQ(fila1.size(), 3);
    EXPECT_EQ(fila1[0]->Coche, carrera.lista[1]);
    EXPECT_EQ(fila1[2]->Coche, carrera.lista[0]);

    // A car taken out of the grid leaves every row.
    rejilla.EliminarCoche(carrera.lista[1]);
    EXPECT_EQ(rejilla.FilaVueltas(1).size(), 2);
    EXPECT_EQ(rejilla.PuestoEnFila(1, 1), 1);
    EXPECT_EQ(rejilla.PuestoEnFila(3, 1), 0);
    EXPECT_EQ(rejilla.PuestoEnFila(1, 2), 0);
}

TEST_F(RejillaTest, LasVueltasQueDejanLaSesionNoSeLeenYLaRejillaSeRehace)
{
    carrera_.Vuelta(1, 30, &rejilla_);
    carrera_.Vuelta(1, 30, &rejilla_);
    carrera_.vueltas.Clear();
    // The freed laps are never read: the grid rebuilds from the (now empty) session list.
    EXPECT_TRUE(rejilla_.FilaVueltas(1).isEmpty());
    EXPECT_EQ(rejilla_.PuestoEnFila(1, 1), -1);
    EXPECT_EQ(rejilla_.NumeroFilasVueltas(), 0);
    EXPECT_FALSE(rejilla_.data(rejilla_.index(0, 0), Qt::DisplayRole).isValid());
    TVueltaCorredor *v = carrera_.Vuelta(2, 29, &rejilla_);
    EXPECT_EQ(rejilla_.Celda(1, 1), nullptr);
    EXPECT_EQ(rejilla_.Celda(2, 1), v);
}

TEST_F(RejillaTest, TablaHTMLConservaColumnasYEscapaNombres)
{
    carrera_.lista[0]->SetNombre(QStringLiteral("<b>&"));
    carrera_.Vuelta(1, 30, &rejilla_);
    carrera_.Vuelta(1, 29, &rejilla_);
    carrera_.Vuelta(2, 31, &rejilla_);
    const QString html = rejilla_.TablaHTML(carrera_.lista);
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&amp;")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&")));
    // Row 2: car 1's best lap, and an empty cell for car 2, which has one lap only.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>2</td>\n<td class=\"MejorVuelta\">") + TiempoATexto(3, S(29)) +
                              QStringLiteral("</td><td></td></tr>")))
        << html;
}

}  // namespace

TEST(RejillaOrden, CochesQueCambianDePuestoSeLlevanSusVueltas)
{
    RejillaDeTres r;
    Carrera &carrera = r.carrera;
    LapGridModel &rejilla = r.rejilla;
    rejilla.SincronizarCoches(carrera.lista);
    TVueltaCorredor *a1 = carrera.Vuelta(1, 30, &rejilla);
    TVueltaCorredor *b1 = carrera.Vuelta(2, 29, &rejilla);
    TVueltaCorredor *c1 = carrera.Vuelta(3, 31, &rejilla);
    TVueltaCorredor *b2 = carrera.Vuelta(2, 29, &rejilla);
    const QList<TVueltaCorredor *> fila1 = rejilla.FilaVueltas(1);

    // The classification puts the cars in another order, as each lap may: each column keeps its car's laps.
    TListaCoches orden;
    orden << carrera.lista[1] << carrera.lista[2] << carrera.lista[0];
    rejilla.SincronizarCoches(orden);
    ASSERT_EQ(rejilla.Columnas(), 4);
    EXPECT_EQ(rejilla.CocheColumna(1), carrera.lista[1]);
    EXPECT_EQ(rejilla.Celda(1, 1), b1);
    EXPECT_EQ(rejilla.Celda(1, 2), b2);
    EXPECT_EQ(rejilla.Celda(2, 1), c1);
    EXPECT_EQ(rejilla.Celda(2, 2), nullptr);
    EXPECT_EQ(rejilla.Celda(3, 1), a1);
    EXPECT_EQ(rejilla.FilaVueltas(1), fila1);
    EXPECT_EQ(rejilla.TextoCelda(1, 0), carrera.lista[1]->Nombre);

    // A lap after the move lands in its car's column; a car leaving the list rebuilds the grid.
    TVueltaCorredor *a2 = carrera.Vuelta(1, 30, &rejilla);
    EXPECT_EQ(rejilla.Celda(3, 2), a2);
    orden.removeOne(carrera.lista[2]);
    rejilla.SincronizarCoches(orden);
    ASSERT_EQ(rejilla.Columnas(), 3);
    EXPECT_EQ(rejilla.Celda(1, 2), b2);
    EXPECT_EQ(rejilla.Celda(2, 2), a2);
}
