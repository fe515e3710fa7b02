/*
 * Checks how the race window's format page reacts when a format or a related option changes: which
 * fields receive defaults, which become locked, and which questions are asked first. Each test
 * creates a race, opens its window and drives the widgets or their handlers, with a ScriptedPrompt
 * in scope wherever a question is expected. Accepted choices are looked for in the widgets and in
 * the window's own copy of the race, which can differ from the database row until the page is
 * saved.
 */
#include "PruebaTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

using manager::TFrmPrueba;
using platform::Button;
using testsupport::ScriptedPrompt;

class FormatoTest : public testsupport::PruebaVentana {
protected:
    // Runs the change handler explicitly, so it is exercised even when formato is already the
    // selected one and the combo's index does not move, as in the first case below.
    void Elegir(TFrmPrueba &v, int formato)
    {
        TFrmPrueba::SeleccionarPorCodigo(v.CBFormatoCarrera, formato);
        v.CBFormatoCarreraChange();
    }
};

TEST_F(FormatoTest, ChoosingAFormat)
{
    struct Caso {
        const char *nombre;
        int formato;
        std::initializer_list<Button> respuestas;
        int preguntas;
        int formatoFinal;
        const char *seriesManga;
        const char *promocion;
        bool entreno;
    } casos[] = {
        {"the race's own format again: its defaults without a question", 0, {}, 0, 0, "3", "0", false},
        {"another format answered No leaves everything", 1, {Button::No}, 1, 0, "5", "0", false},
        {"format 1 turns the pre-qualifying round on", 1, {Button::Yes}, 1, 1, "2", "0", true},
        {"format 4 leaves it off and sets 3 promoted", 4, {Button::Yes}, 1, 4, "2", "3", false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        auto p = Carrera(QStringLiteral("Open"));
        auto v = Ventana(p->prueba_id);
        // 5 differs from the defaults expected below, 3 and 2, so finding it afterwards proves
        // that a No wrote nothing.
        v->ESeriesManga->setText(QStringLiteral("5"));
        v->EPromocionSubFinal->setText(QStringLiteral("0"));
        ScriptedPrompt avisos(c.respuestas);
        Elegir(*v, c.formato);
        EXPECT_EQ(avisos.shown.size(), c.preguntas);
        EXPECT_EQ(v->Prueba().formato_carrera, c.formatoFinal);
        // After a No the combo must also return to the old format, or the page would show one the
        // race does not have.
        EXPECT_EQ(TFrmPrueba::CodigoSeleccionado(v->CBFormatoCarrera), c.formatoFinal);
        EXPECT_EQ(v->ESeriesManga->text(), QString::fromLatin1(c.seriesManga));
        EXPECT_EQ(v->EPromocionSubFinal->text(), QString::fromLatin1(c.promocion));
        EXPECT_EQ(v->ChkEntreno->isChecked(), c.entreno);
    }
}

TEST_F(FormatoTest, QnDefaultsGoIntoThePageAndTheTree)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    // Starts from laps so that the switch to time made by the defaults can be seen.
    v->rbDuracionVueltasMangas->setChecked(true);
    {
        ScriptedPrompt avisos({Button::Yes});
        Elegir(*v, 1);
    }
    // The durations go into the time edits, whatever the radios showed.
    EXPECT_TRUE(v->rbDuracionTiempoMangas->isChecked());
    EXPECT_DOUBLE_EQ(v->DuracionMangas(), 5);
    EXPECT_DOUBLE_EQ(v->DuracionFinales(), 8);
    EXPECT_TRUE(v->rgFormatoMangas1->isChecked());
    EXPECT_FALSE(v->CBOrdenSalidaMangas->isEnabled());
    EXPECT_TRUE(v->Resultados().EsFormatoQ());
    // Nothing reaches the database before the page is saved.
    EXPECT_EQ(Valor(QStringLiteral("SELECT formato_carrera FROM PRUEBA")).toInt(), 0);
}

TEST_F(FormatoTest, UntickingTripleAKeepsTheRunsEditable)
{
    auto p = Carrera(QStringLiteral("Open"));
    // Has to precede Ventana, which opens the race from its id. The object p keeps its old format,
    // but only its id is used afterwards.
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET formato_carrera=1"));
    auto v = Ventana(p->prueba_id);
    v->ChkTripleA->setChecked(true);
    EXPECT_EQ(v->ESeriesFinal->text(), QStringLiteral("3"));
    EXPECT_EQ(v->EPuntuanSeriesFinal->text(), QStringLiteral("2"));
    EXPECT_FALSE(v->ESeriesFinal->isEnabled());
    EXPECT_EQ(v->CBTipoClasificacionSeriesFinales->currentIndex(), 2);
    EXPECT_FALSE(v->CBTipoClasificacionSeriesFinales->isEnabled());
    // Unticking unlocks the fields without restoring everything: the 3 runs stay, while the number
    // that count drops from 2 to 1.
    v->ChkTripleA->setChecked(false);
    EXPECT_EQ(v->ESeriesFinal->text(), QStringLiteral("3"));
    EXPECT_TRUE(v->ESeriesFinal->isEnabled());
    EXPECT_EQ(v->EPuntuanSeriesFinal->text(), QStringLiteral("1"));
    EXPECT_TRUE(v->CBTipoClasificacionSeriesFinales->isEnabled());
}

TEST_F(FormatoTest, LapDurationsShowWholeLaps)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    v->rbDuracionVueltasFinales->setChecked(true);
    // The fraction is cut off, not rounded: 12.9 shows 12, where rounding would give 13.
    v->MostrarDuracionFinales(12.9);
    EXPECT_EQ(v->EDuracionFinalL->text(), QStringLiteral("12"));
}

TEST_F(FormatoTest, RegroupingAsksAndExcludesTheSameClassificationBox)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    {
        ScriptedPrompt avisos({Button::No});
        v->ChkReagruparFinales->setChecked(true);
        // Exactly one question, so putting the box back after the No must not ask again.
        EXPECT_EQ(avisos.shown.size(), 1);
    }
    EXPECT_FALSE(v->ChkReagruparFinales->isChecked());
    // Ticked beforehand so that the accepted regrouping has something to clear.
    v->ChkClasificarPorResultado->setChecked(true);
    {
        ScriptedPrompt avisos({Button::Yes});
        v->ChkReagruparFinales->setChecked(true);
    }
    EXPECT_TRUE(v->ChkReagruparFinales->isChecked());
    EXPECT_FALSE(v->ChkClasificarPorResultado->isChecked());
    EXPECT_FALSE(v->EPromocionSubFinal->isEnabled());
    EXPECT_TRUE(v->Prueba().finales_reagrupadas);
}

TEST_F(FormatoTest, FastLapOptionsNeedTheBestLapKindAndGoIntoTheRace)
{
    servicios.disponibles.insert(int(manager::TServicioPrueba::OpcionesVueltaRapida));
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    // No handler is called by hand here; selecting the code alone has to update the button.
    TFrmPrueba::SeleccionarPorCodigo(v->CBClasificaMangas, 0);
    EXPECT_FALSE(v->BtnOptTipoClasificacionMangas->isEnabled());
    TFrmPrueba::SeleccionarPorCodigo(v->CBClasificaMangas, 1);
    ASSERT_TRUE(v->BtnOptTipoClasificacionMangas->isEnabled());
    // Cancelled: nothing changes.
    const int antes = v->Prueba().Vueltas_rapidas_clasificacion_manga;
    const int finales = v->Prueba().Vueltas_rapidas_clasificacion_final;
    // No answer is installed in servicios yet, and that counts as a cancelled dialog.
    v->BtnOptTipoClasificacionMangas->click();
    EXPECT_EQ(v->Prueba().Vueltas_rapidas_clasificacion_manga, antes);
    // Stands in for the dialog: it writes the choices through the references and returns true to
    // accept them.
    servicios.opcionesVueltaRapida = [](int &vueltas, int &metodo, int &consecutivas) {
        vueltas = 5;
        metodo = 1;
        consecutivas = 1;
        return true;
    };
    v->BtnOptTipoClasificacionMangas->click();
    EXPECT_EQ(v->Prueba().Vueltas_rapidas_clasificacion_manga, 5);
    EXPECT_EQ(v->Prueba().Vueltas_rapidas_metodo_manga, 1);
    EXPECT_EQ(v->Prueba().Vueltas_rapidas_consecutivas_manga, 1);
    // The button for the heats must leave the corresponding value for the finals as it was.
    EXPECT_EQ(v->Prueba().Vueltas_rapidas_clasificacion_final, finales);
}

}  // namespace
