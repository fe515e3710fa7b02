#include "uFormCampeonato.h"

#include "CampeonatoTestSupport.h"
#include "ServiciosCampeonato.h"
#include "uClases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

using namespace manager;

namespace {

// Records what the window asks of the rest of the manager.
class Servicios : public TServiciosCampeonato {
public:
    class Envio : public TEnvioWeb {
    public:
        void EnviarCampeonato(QWidget *, const TEnvioCampeonato &e) override
        {
            ++envios;
            ultimo = e;
            nombre = e.campeonato ? e.campeonato->nombre : QString();
        }
        int envios = 0;
        TEnvioCampeonato ultimo;
        QString nombre;
    };
    void AbrirVentanaPrueba(const TPrueba &p, bool ocultar) override { abiertas << p.nombre + (ocultar ? "*" : ""); }
    TEnvioWeb &EnvioWeb() override { return envio; }

    QStringList abiertas;
    Envio envio;
};

class ChampionshipWindow : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        gt = Clase(QStringLiteral("GT"));
        tabla = Tabla(QStringLiteral("Alta"), {10, 8, 6});
    }
    int Guardado(const QString &nombre, int pruebas)
    {
        TCampeonato c;
        c.clase_id = gt;
        c.nombre = nombre;
        c.num_pruebas = pruebas;
        c.id_puntuacion = tabla;
        Grabar(c);
        return c.campeonato_id;
    }
    std::unique_ptr<TFrmCampeonato> Ventana(int id)
    {
        auto w = std::make_unique<TFrmCampeonato>(*datos, &servicios);
        EXPECT_TRUE(w->Abrir(id));
        return w;
    }
    static void Formato(TFrmCampeonato &w, const QString &nombre)
    {
        w.CBFormatoCarrera->setCurrentIndex(w.CBFormatoCarrera->findText(nombre));
        w.CBFormatoCarreraChange();
    }

    Servicios servicios;
    int gt = 0, tabla = 0;
};

TEST_F(ChampionshipWindow, NewRaceOnAFullChampionshipAsksFirst)
{
    const int id = Guardado(QStringLiteral("Liga"), 1);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    Carrera(c, QStringLiteral("Carrera 1"), 1);
    const struct {
        platform::Button respuesta;
        int pruebasTrasNueva;
        qint64 carreras;
        QStringList abiertas;
    } casos[] = {
        {platform::Button::No, 1, 1, {}},
        {platform::Button::Yes, 2, 2, {QStringLiteral("Prueba 2*")}},
    };
    for (const auto &caso : casos) {
        servicios.abiertas.clear();
        auto w = Ventana(id);
        testsupport::ScriptedPrompt prompt{caso.respuesta};
        w->BtnNuevaPruebaClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("No se pueden inclur más pruebas")));
        ASSERT_TRUE(c.Cargar(db(), id));
        EXPECT_EQ(c.num_pruebas, caso.pruebasTrasNueva);
        EXPECT_EQ(w->EPruebas->text(), QString::number(caso.pruebasTrasNueva));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE campeonato_id=:c"), {{QStringLiteral(":c"), id}}),
                  caso.carreras);
        EXPECT_EQ(servicios.abiertas, caso.abiertas);
        EXPECT_EQ(w->LVCampeonato->topLevelItemCount(), caso.carreras);
    }
    // With room left no question is asked.
    auto w = Ventana(id);
    w->EPruebas->setText(QStringLiteral("5"));
    ASSERT_TRUE(w->BtnGrabarClick());
    testsupport::ScriptedPrompt prompt;
    w->BtnNuevaPruebaClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(w->LVCampeonato->topLevelItemCount(), 3);
}

TEST_F(ChampionshipWindow, SavingChecksTheNameAndTheCounts)
{
    Guardado(QStringLiteral("Liga"), 5);
    const int rally = Clase(QStringLiteral("Rally"));
    const struct {
        QString nombre;
        int clase;
        QString pruebas, descartes;
        QString aviso;  // empty: saved
    } casos[] = {
        {QStringLiteral("LIGA"), 0, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("Ya existe un campeonato \"LIGA\" en la clase GT")},
        {QStringLiteral("Liga/Norte"), 0, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("*")},
        {QString(), 0, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("Debe elegir un nombre para el campeonato")},
        {QStringLiteral("Copa"), 0, QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("Revise los parámetros de pruebas y pruebas descartadas")},
        {QStringLiteral("Liga"), rally, QStringLiteral("5"), QStringLiteral("1"), QString()},
        {QStringLiteral("Copa"), 0, QStringLiteral("5"), QStringLiteral("1"), QString()},
    };
    for (const auto &caso : casos) {
        auto w = Ventana(0);
        w->CBClase->setCurrentIndex(w->CBClase->findData(caso.clase ? caso.clase : gt));
        w->ENombre->setText(caso.nombre);
        w->EPruebas->setText(caso.pruebas);
        w->EPruebasDescartadas->setText(caso.descartes);
        testsupport::ScriptedPrompt prompt;
        const bool grabado = w->BtnGrabarClick();
        EXPECT_EQ(grabado, caso.aviso.isEmpty()) << caso.nombre.toStdString();
        if (caso.aviso.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty());
            EXPECT_GT(w->CampeonatoId(), 0);
        } else {
            ASSERT_EQ(prompt.shown.size(), 1) << caso.nombre.toStdString();
            if (caso.aviso != QLatin1String("*")) {
                EXPECT_EQ(prompt.shown[0].text, caso.aviso);
            }
            EXPECT_EQ(w->CampeonatoId(), 0);
        }
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO")), 3);
}

TEST_F(ChampionshipWindow, RaceFormatDefaultsAndTripleA)
{
    auto w = Ventana(0);
    Formato(*w, QStringLiteral("PN Racing"));
    EXPECT_EQ(w->ESeriesManga->text(), QStringLiteral("2"));
    EXPECT_EQ(w->EDuracionMangasM->text(), QStringLiteral("5"));
    EXPECT_EQ(w->EDuracionFinalesM->text(), QStringLiteral("8"));
    EXPECT_EQ(w->EPreQualifyLaps->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->ChkEntreno->isChecked());
    EXPECT_TRUE(w->rgFormatoMangas1->isChecked());
    EXPECT_FALSE(w->ChkTripleA->isHidden());

    const struct {
        bool marcado;
        QString series, puntuan;
        bool editables;
    } pasos[] = {{true, QStringLiteral("3"), QStringLiteral("2"), false}, {false, QStringLiteral("1"), QStringLiteral("1"), true}};
    for (const auto &paso : pasos) {
        w->ChkTripleA->setChecked(paso.marcado);
        w->ChkTripleAClick();
        EXPECT_EQ(w->ESeriesFinal->text(), paso.series) << paso.marcado;
        EXPECT_EQ(w->EPuntuanSeriesFinal->text(), paso.puntuan) << paso.marcado;
        EXPECT_EQ(w->ESeriesFinal->isEnabled(), paso.editables) << paso.marcado;
        EXPECT_EQ(w->CBTipoClasificacionSeriesFinales->isEnabled(), paso.editables) << paso.marcado;
    }

    // Another format hides Triple A and sets its own durations.
    Formato(*w, QStringLiteral("Reflex Racing"));
    EXPECT_TRUE(w->ChkTripleA->isHidden());
    EXPECT_FALSE(w->ChkTripleA->isChecked());
    EXPECT_EQ(w->EDuracionFinalesM->text(), QStringLiteral("15"));
    EXPECT_EQ(w->EPuntosPolePosition->text(), QStringLiteral("4"));
    EXPECT_EQ(w->EPruebas->text(), QStringLiteral("6"));
}

TEST_F(ChampionshipWindow, SettingsSurviveSaveAndReopen)
{
    const struct {
        QString minimo;
        double guardado;
    } casos[] = {{QStringLiteral("9,5"), 9.5}, {QStringLiteral("9.5"), 9.5}, {QStringLiteral("12"), 12.0}};
    int n = 0;
    for (const auto &caso : casos) {
        auto w = Ventana(0);
        w->CBClase->setCurrentIndex(w->CBClase->findData(gt));
        w->ENombre->setText(QStringLiteral("Copa %1").arg(++n));
        Formato(*w, QStringLiteral("PN Racing"));
        w->ChkTripleA->setChecked(true);
        w->ChkTripleAClick();
        w->EMinimoVuelta->setText(caso.minimo);
        ASSERT_TRUE(w->BtnGrabarClick());
        TCampeonato c;
        ASSERT_TRUE(c.Cargar(db(), w->CampeonatoId()));
        EXPECT_DOUBLE_EQ(c.tiempo_minimo_vuelta, caso.guardado) << caso.minimo.toStdString();
        EXPECT_EQ(c.formato_carrera, 1);
        EXPECT_TRUE(c.Formato_final);

        auto otra = Ventana(c.campeonato_id);
        EXPECT_EQ(otra->CBFormatoCarrera->currentText(), QStringLiteral("PN Racing"));
        EXPECT_TRUE(otra->ChkTripleA->isChecked());
        EXPECT_EQ(otra->ESeriesFinal->text(), QStringLiteral("3"));
        EXPECT_EQ(otra->ENombre->text(), c.nombre);
    }
}

TEST_F(ChampionshipWindow, WebSendsTheChampionshipAndItsRaces)
{
    const int id = Guardado(QStringLiteral("Liga"), 3);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    Carrera(c, QStringLiteral("Carrera 1"), 1);
    Carrera(c, QStringLiteral("Carrera 2"), 2);
    auto w = Ventana(id);
    w->LVCampeonato->topLevelItem(1)->setSelected(true);
    w->BtnKLVLiveResultClick();
    ASSERT_EQ(servicios.envio.envios, 1);
    const TEnvioCampeonato &e = servicios.envio.ultimo;
    EXPECT_EQ(e.tipoEnvio, QStringLiteral("Campeonato"));
    EXPECT_EQ(servicios.envio.nombre, QStringLiteral("Liga"));
    EXPECT_EQ(e.carpeta, w->CarpetaCampeonato());
    ASSERT_EQ(e.pruebas.size(), 2);
    EXPECT_EQ(e.pruebas[0].nombre, QStringLiteral("Carrera 1"));
    EXPECT_FALSE(e.pruebas[0].marcada);
    EXPECT_TRUE(e.pruebas[1].marcada);
    // The championship got its guid for the service.
    ASSERT_TRUE(c.Cargar(db(), id));
    EXPECT_FALSE(c.guid_code.isNull());
}

}  // namespace
