/*
 * Checks the video banner by drawing ten cars into its window and measuring the resulting picture.
 * The window has a full and a compact variant; an update or refresh lets the chosen one draw the
 * list into the picture, and the window takes the picture's size. The tests follow this through
 * the driver limit, both languages, vertical stacking, the blinking of the last car, centring, and
 * saving and loading. Expected sizes come from the banner's own box and legend measures, so they
 * hold for whatever font is in use.
 */
#include "uFrmVideoBanner.h"

#include "IniFile.h"
#include "KolvarTest.h"
#include "Translate.h"
#include "WindowTexts.h"

#include <QAction>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <memory>

using namespace timing;

namespace {

// A car whose fields a test sets directly. The banner reads it through the interface and writes
// back only the blink counter.
struct CocheDePrueba : IBannerCar {
    int destello = 0, posicion = 1, vueltas = 3, vueltaMejor = 0;
    QString nombre = QStringLiteral("Piloto");
    // Times are fractions of a day, so 12.5 seconds are divided by 86400.
    double ultima = 12.5 / 86400, total = 0;
    bool finalizado = false, parado = false;

    int DestelloBanner() const override { return destello; }
    void SetDestelloBanner(int v) override { destello = v; }
    int Posicion() const override { return posicion; }
    QString Nombre() const override { return nombre; }
    QString Abreviatura() const override { return nombre.left(3); }
    std::uint32_t Color() const override { return 0x00FF00; }
    int Vueltas() const override { return vueltas; }
    int VueltasAjuste() const override { return 0; }
    double UltimaVuelta() const override { return ultima; }
    double TiempoMejor() const override { return ultima; }
    int VueltaMejor() const override { return vueltaMejor; }
    double TotalTiempo() const override { return total; }
    bool Finalizado() const override { return finalizado; }
    QString DiferenciaAnterior() const override { return QStringLiteral("+1.2"); }
    int VueltasEstimadas() const override { return 30; }
    double TiempoEstimado() const override { return 0; }
    bool Parado() const override { return parado; }
    bool VueltaRapida() const override { return false; }
};

// A shown window with ten cars in positions 1 to 10. The window is declared last and so destroyed
// first, while the cars behind its raw pointers are still alive.
class Banner : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 10; ++i) {
            coches.push_back(std::make_unique<CocheDePrueba>());
            coches.back()->posicion = i + 1;
            lista.push_back(coches.back().get());
        }
        // Refrescar takes no list, so the window asks for the current one through this callback.
        ventana.ListaActual = [this] { return lista; };
        ventana.show();
    }
    // The colour of the picture's pixel as $00BBGGRR.
    std::uint32_t Pixel(int x, int y) const
    {
        // QRgb keeps red in the higher byte; the banner's colours have it in the lowest, so pure
        // red reads 0x0000FF here.
        const QRgb c = ventana.Imagen().pixel(x, y);
        return std::uint32_t(qRed(c)) | std::uint32_t(qGreen(c)) << 8 | std::uint32_t(qBlue(c)) << 16;
    }

    std::vector<std::unique_ptr<CocheDePrueba>> coches;
    ListaBanner lista;
    TFrmVideoBanner ventana;
};

// A lap time in the banner: seconds and milliseconds, with the minutes in front from one minute on (a lap of 2:52.353
// showed as "52.353").
TEST(BannerLap, KeepsItsMinutes)
{
    // 59.9996 rounds up to 60.000 and must carry into the minutes, while 59.9994 stays at 59.999.
    // There are no hours: 3600 seconds show as 60 minutes.
    const std::pair<double, const char *> casos[] = {
        {0, "00.000"}, {5.173, "05.173"}, {59.9994, "59.999"}, {59.9996, "1:00.000"}, {60, "1:00.000"},
        {172.353, "2:52.353"}, {3599.999, "59:59.999"}, {3600, "60:00.000"},
    };
    for (const auto &[segundos, texto] : casos)
        EXPECT_EQ(TextoVueltaBanner(segundos / 86400), QString::fromLatin1(texto)) << segundos;
}

TEST_F(Banner, NumberOfDriversLimitsTheBoxesAndTheWindowFollowsThePicture)
{
    TVideoBanner &b = ventana.Completo();
    // Zero and text that is no number both lift the limit, and 12 is more than the ten cars there
    // are, so all three draw ten boxes.
    for (const auto &[numero, cajas] : std::vector<std::pair<QString, int>>{{"3", 3}, {"0", 10}, {"x", 10}, {"12", 10}}) {
        SCOPED_TRACE(numero.toStdString());
        ventana.AsignarNumeroPilotos(numero);
        ventana.Actualizar(lista);
        EXPECT_EQ(b.FilasDibujadas(), cajas);
        // One box more than there are cars, for the header: with three drivers the width is four
        // boxes plus the legend.
        EXPECT_EQ(ventana.Imagen().width(), (cajas + 1) * b.AnchoCaja() + b.AnchoLeyenda());
        EXPECT_EQ(ventana.size(), ventana.Imagen().size());
        // The last car box is framed, nothing lies beyond it.
        EXPECT_EQ(Pixel(b.CajaCoche(cajas - 1).left(), 0), 0x333333u);
    }
}

// The legend holds its texts whole in either language: Spanish "Vuelta/Última" is longer than "Lap/Last".
TEST_F(Banner, TheLegendHoldsItsTextsInTheChosenLanguage)
{
    TVideoBanner &b = ventana.Completo();
    for (const char *idioma : {"en_US", "es"}) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(idioma)));
        // Setting the language alone does not lay the banner out here, so the legend is measured
        // anew by hand.
        b.Disponer();
        const QFontMetrics fm(b.Fuente());
        for (const char *texto : {"Name", "Lap/Last", "Diff", "Best", "Est"})
            EXPECT_LT(fm.horizontalAdvance(platform::Translate(texto)), b.AnchoLeyenda() - 2)
                << idioma << ": " << platform::Translate(texto).toStdString();
    }
    // The language holds for the whole process, so Spanish is put back for the tests that follow.
    platform::SetLanguage(QStringLiteral("es"));
}

// A switch of language while the banner is open lays the legend out for its new texts, and the window follows.
TEST_F(Banner, ALanguageSwitchLaysTheLegendOutAgain)
{
    TVideoBanner &b = ventana.Completo();
    ventana.Actualizar(lista);
    for (const char *idioma : {"en_US", "es", "en_US"}) {
        SCOPED_TRACE(idioma);
        // Unlike the test above, nothing calls Disponer here: the window must react to the switch
        // by itself. Going to Spanish and back covers a legend that grows and one that shrinks.
        testsupport::SwitchLanguage(QString::fromLatin1(idioma));
        const QFontMetrics fm(b.Fuente());
        for (const char *texto : {"Name", "Lap/Last", "Diff", "Best", "Est"})
            EXPECT_LT(fm.horizontalAdvance(platform::Translate(texto)), b.AnchoLeyenda() - 2) << texto;
        EXPECT_EQ(ventana.Imagen().width(), (b.FilasDibujadas() + 1) * b.AnchoCaja() + b.AnchoLeyenda());
        EXPECT_EQ(ventana.size(), ventana.Imagen().size());
        EXPECT_EQ(ventana.AccionLeyenda->text(),
                  QByteArray(idioma) == "es" ? QStringLiteral("&Leyenda") : QStringLiteral("&Legend"));
    }
}

TEST_F(Banner, VerticalStacksTheBoxesAndResizesTheWindow)
{
    ventana.AsignarNumeroPilotos(QStringLiteral("3"));
    ventana.Actualizar(lista);
    ventana.AccionVertical->trigger();
    TVideoBanner &b = ventana.Completo();
    EXPECT_TRUE(b.Vertical());
    const int alto = (b.AltoLinea() + 2) * b.LineasPorCaja();
    // Three cars and the header make four boxes, one box wide and without the legend's width.
    EXPECT_EQ(ventana.Imagen().size(), QSize(b.AnchoCaja(), alto * 4));
    EXPECT_EQ(ventana.size(), ventana.Imagen().size());
    // Car indexes start at 0 and the header takes the first place, so index 2 is the fourth box,
    // three heights down.
    EXPECT_EQ(b.CajaCoche(2).top(), alto * 3);

    ventana.AccionCompleto->trigger();  // the compact variant: one line a car
    EXPECT_FALSE(ventana.EsCompleto());
    ventana.Refrescar();
    // The limit of 3 was set while the full variant was shown and does not bind the compact one,
    // which draws all ten cars.
    EXPECT_EQ(ventana.Simple().FilasDibujadas(), 10);
}

TEST_F(Banner, PositionBoxesShadeAndTheLastPassingBlinks)
{
    // Each channel drops to 40 percent: 128 becomes 51 (0x33) and 255 becomes 102 (0x66).
    EXPECT_EQ(ColorOscuro(0x808080), 0x333333u);
    EXPECT_EQ(ColorOscuro(0x0000FF), 0x000066u);
    ventana.Actualizar(lista);
    TVideoBanner &b = ventana.Completo();
    // Leader on red, the others on grey, both darkening downwards.
    const QRect c0 = b.CajaCoche(0), c1 = b.CajaCoche(1);
    // Two pixels in and one down, to miss the frame and read the shading near its top, where the
    // colour is not yet darkened.
    EXPECT_EQ(Pixel(c0.left() + 2, c0.top() + 1), 0x0000FFu);
    EXPECT_EQ(Pixel(c1.left() + 2, c1.top() + 1), 0x808080u);

    ventana.AsignarUltimoCoche(coches[1].get());
    ventana.Actualizar(lista);
    // The car's counter and the banner's are separate: after one update they stand at 7 and 8.
    EXPECT_EQ(coches[1]->destello, 7);
    EXPECT_EQ(b.ContadorDestello(), 8);
    for (int i = 0; i < 8; ++i)
        ventana.Refrescar();
    EXPECT_EQ(coches[1]->destello, 0);
    // The banner lets go of the car once the blinking is over.
    EXPECT_EQ(b.UltimoCoche, nullptr);
}

TEST_F(Banner, CentredOnTheGivenWindow)
{
    ventana.Actualizar(lista);
    for (const QRect &r : {QRect(0, 0, 1600, 1000), QRect(100, 50, 1091, 700)}) {
        ventana.CentrarEn(r);
        const QPoint centro = ventana.frameGeometry().center();
        // Widths and heights may be odd or even, so the centres can differ by one pixel through
        // rounding.
        EXPECT_LE(std::abs(centro.x() - r.center().x()), 1);
        EXPECT_LE(std::abs(centro.y() - r.center().y()), 1);
    }
    // More boxes widen the picture; the window stays centred.
    ventana.AsignarNumeroPilotos(QStringLiteral("3"));
    // Narrowed to three boxes first, so that going back to ten really widens the window. The
    // centre is then held against the second rectangle, the last one given.
    ventana.Actualizar(lista);
    const int ancho = ventana.width();
    ventana.AsignarNumeroPilotos(QStringLiteral("0"));
    ventana.Actualizar(lista);
    EXPECT_GT(ventana.width(), ancho);
    EXPECT_LE(std::abs(ventana.frameGeometry().center().x() - QRect(100, 50, 1091, 700).center().x()), 1);
}

}  // namespace

// The variant chosen comes back after a restart: the window shows the picture that variant draws, header and size
// included, not the one the other variant laid out last.
TEST(BannerSettings, TheChosenVariantComesBackAfterARestart)
{
    for (const bool completo : {true, false}) {
        SCOPED_TRACE(completo ? "full" : "compact");
        // A new folder for each variant, so the second round cannot read the settings of the
        // first.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("kolvar.ini"));
        {
            // The first window saves and is gone before the second is made, as in a real restart;
            // only the settings file links them.
            TFrmVideoBanner antes;
            antes.show();
            antes.SetCompleto(completo);
            platform::IniFile f(ini);
            antes.GuardarConfiguracion(f);
        }
        TFrmVideoBanner despues;
        bool mostrada = false;
        // The saved visibility comes back through the callback, and it is the caller that shows
        // the window. The value is true because the first window was visible when it saved.
        despues.CargarConfiguracion(platform::IniFile(ini), [&](bool m) {
            mostrada = m;
            despues.setVisible(m);
        });
        ASSERT_TRUE(mostrada);
        EXPECT_EQ(despues.EsCompleto(), completo);
        // The picture is kept as loading left it, then the chosen variant lays itself out again.
        // Equal pictures mean that this variant was also the last to draw.
        const QImage vista = despues.Imagen();
        despues.Seleccionado().Disponer();
        EXPECT_TRUE(vista == despues.Imagen()) << "the picture is the other variant's";
        EXPECT_EQ(despues.size(), despues.Imagen().size());
    }
}

// The full variant's switches, set while the compact one is shown, leave the compact picture as it is.
TEST_F(Banner, SwitchesOfTheFullVariantLeaveTheCompactPictureAlone)
{
    ventana.SetCompleto(false);
    // QImage shares its data until written to, so this copy keeps its pixels when the window draws
    // again.
    const QImage compacta = ventana.Imagen();
    for (QAction *a : {ventana.AccionDiferencia, ventana.AccionMejor, ventana.AccionEstimacion, ventana.AccionVertical})
        a->trigger();
    EXPECT_TRUE(compacta == ventana.Imagen()) << "the full variant drew over it";
    EXPECT_EQ(ventana.size(), compacta.size());
    // One trigger turned the difference line off, although the full variant was not on show.
    EXPECT_FALSE(ventana.Completo().MuestraDiff()) << "the switch still reaches the full variant";
}
