// A whole race meeting through both programs: the manager's own windows and dialogs, the real timing program over
// the pipe, and the suite's network lap counter on loopback whose passings decide every lap and place. After each
// step the shared database is checked against what the steps imply.
#include "GestorTestSupport.h"
#include "DialogoPiloto.h"
#include "ProgramaGestor.h"
#include "ResultadosPrueba.h"
#include "VentanaPilotos.h"
#include "ZipArchive.h"
#include "uFormCampeonato.h"
#include "uFrmClases.h"
#include "uFrmConflictos.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"
#include "uFrmResultadoCarrera.h"
#include "uManga.h"

#include "DatosTestSupport.h"
#include "LapCounterUnit.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "TimingProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTextEdit>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <map>
#include <vector>

using testsupport::LapCounterUnit;
using testsupport::WaitUntil;

namespace {

// A driver of the meeting: his name, the transponder the lap counter knows him by, and his lap time in each run he
// races: leg 1 and leg 2 of his heat, then his final.
struct Piloto {
    QString nombre;
    int transponder = 0;
    int vuelta1 = 0, vuelta2 = 0, vueltaFinal = 0;
};

// The office starts every run itself: the timing program's request for the next one is only counted.
class SiguientesContadas : public manager::TAccionesVentanas {
public:
    explicit SiguientesContadas(int &pedidas) : pedidas_(pedidas) {}
    void IniciarSiguienteSerie(manager::TFrmPrueba &, int, int, int) override { ++pedidas_; }

private:
    int &pedidas_;
};

class ReunionCompleta : public ::testing::Test {
protected:
    ReunionCompleta()
    {
        // Both programs share the settings file and the database, as they do beside each other on the track's PC.
        ini = folder.ShareWithTiming();
        folder.UseLapCounter(unidad.Port());
        folder.Set(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("Enabled"), QStringLiteral("1"));
        folder.Set(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("MinLevel"), QStringLiteral("0"));
        // Heats start by themselves after their practice; a second later the timing program asks for the next run.
        folder.Set(QStringLiteral("CONFIGURACION"), QStringLiteral("TiempoSiguienteCarrera"), QStringLiteral("1"));
    }

    void ArrancarGestor()
    {
        manager::ProgramaGestor::Opciones o = testsupport::OpcionesGestor(folder);
        gestor = std::make_unique<manager::ProgramaGestor>(QStringList{}, std::move(o));
        gestor->Arrancar();
        gestor->Principal()->Conexion().PipeReconnect().setInterval(100);
        gestor->Principal()->AsignarAcciones(std::make_unique<SiguientesContadas>(siguientesPedidas));
    }
    manager::TFrmGestion &Gestion() { return *gestor->Principal(); }
    QSqlDatabase DB() const { return gestor->Datos()->DB(); }

    // The rows of a query, the columns of each joined by "|".
    QStringList Filas(const QString &sql, const platform::SqlBindings &valores = {}) const
    {
        platform::SqlQuery q(DB(), sql);
        q.Bind(valores).Exec();
        QStringList filas;
        while (q.Next()) {
            QStringList columnas;
            for (int c = 0; c < q.Raw().record().count(); ++c)
                columnas << q.Value(c).toString();
            filas << columnas.join(QLatin1Char('|'));
        }
        return filas;
    }
    // The race's entries, in the order of a column of INSCRIPCION_PRUEBA, with the given columns after the name.
    QStringList Inscripciones(const QString &columnas, const QString &orden) const
    {
        return Filas(QStringLiteral("SELECT p.nombre, %1 FROM INSCRIPCION_PRUEBA i JOIN PILOTO p ON p.piloto_id=i.piloto_id "
                                    "WHERE i.prueba_id=:p ORDER BY %2")
                         .arg(columnas, orden),
                     {{QStringLiteral(":p"), pruebaId}});
    }
    // The entries holding a final position or points, "name|position|points".
    QStringList ConPuntosDeFinal() const
    {
        return Inscripciones(QStringLiteral("i.posicion_final, i.puntos"), QStringLiteral("p.nombre"))
            .filter(QRegularExpression(QStringLiteral("[1-9]")));
    }
    // A run's stored results, best first.
    QStringList ResultadosSerie(int carreraId) const
    {
        return Filas(QStringLiteral("SELECT p.nombre, r.posicion, r.numero_vueltas, r.tiempo_total, r.tiempo_mejor, r.vuelta_mejor "
                                    "FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON i.inscripcion_id=r.inscripcion_id "
                                    "JOIN PILOTO p ON p.piloto_id=i.piloto_id WHERE r.carrera_id=:c ORDER BY r.posicion"),
                     {{QStringLiteral(":c"), carreraId}});
    }
    // Everything of the race that an archive must bring back: entries with their heats, finals, positions and
    // points, the runs, their results, and the race's closed mark.
    QStringList Estado() const
    {
        return Inscripciones(QStringLiteral("i.transponder, i.final, i.dorsal_final, i.posicion_manga, i.posicion_para_final, "
                                            "i.posicion_final, i.puntos"),
                             QStringLiteral("i.inscripcion_id")) +
               Filas(QStringLiteral("SELECT m.inscripcion_id, m.clasificatoria, m.manga, m.dorsal FROM INSCRIPCION_MANGA m "
                                    "ORDER BY m.inscripcion_id, m.clasificatoria")) +
               Filas(QStringLiteral("SELECT inscripcion_id, final, dorsal FROM INSCRIPCION_FINAL ORDER BY final, dorsal")) +
               Filas(QStringLiteral("SELECT carrera_id, tipo_carrera, grupo, numero_carrera, fecha_fin>0 FROM CARRERA "
                                    "WHERE prueba_id=:p ORDER BY carrera_id"),
                     {{QStringLiteral(":p"), pruebaId}}) +
               Filas(QStringLiteral("SELECT carrera_id, inscripcion_id, posicion, numero_vueltas, tiempo_total, tiempo_mejor "
                                    "FROM RESULTADO_CARRERA ORDER BY carrera_id, posicion")) +
               Filas(QStringLiteral("SELECT nombre, cerrada FROM PRUEBA"));
    }

    // The texts of the message boxes shown since the last call.
    QStringList Avisos()
    {
        QStringList textos;
        for (const auto &a : avisos.shown)
            textos << a.text;
        avisos.shown.clear();
        return textos;
    }
    std::string Diagnostico()
    {
        return QString(QStringLiteral("received ") + testsupport::PipeReceived(folder.DataFolder()).join(QLatin1Char('|')) +
                       QStringLiteral(" sent ") + testsupport::PipeSent(folder.DataFolder()).join(QLatin1Char('|')) +
                       QStringLiteral(" counter ") + QString::fromLatin1(unidad.received))
                   .toStdString() +
               " " + kolvar.Errors();
    }

    // The race tree's node `texto` under the node whose caption begins with `padre`, selected.
    bool SeleccionarNodo(manager::TFrmPrueba &v, const QString &padre, const QString &texto)
    {
        v.PageControl1->setCurrentIndex(2);
        for (QTreeWidgetItemIterator it(v.TVCarreras); *it; ++it)
            if ((*it)->text(0) == texto && (*it)->parent() && (*it)->parent()->text(0).startsWith(padre)) {
                v.TVCarreras->setCurrentItem(*it);
                return true;
            }
        return false;
    }
    // The detail list's row of a driver made current.
    static bool SeleccionarFila(manager::TFrmPrueba &v, const QString &nombre)
    {
        for (int f = 0; f < v.LVDetalle->topLevelItemCount(); ++f)
            if (v.LVDetalle->topLevelItem(f)->text(1) == nombre) {
                v.LVDetalle->setCurrentItem(v.LVDetalle->topLevelItem(f));
                return true;
            }
        return false;
    }
    // The drivers' names in the detail list's order.
    static QStringList NombresDetalle(const manager::TFrmPrueba &v)
    {
        QStringList nombres;
        for (int f = 0; f < v.LVDetalle->topLevelItemCount(); ++f)
            nombres << v.LVDetalle->topLevelItem(f)->text(1);
        return nombres;
    }

    // Hands a run over with "Iniciar carrera", the cars given lapping on the counter: a heat starts by itself, a final
    // is started as the timing program's operator would, with the order of an automatic start. Waits for the results
    // and for the timing program's request for the next run; the run's id, 0 when a step failed.
    int Correr(manager::TFrmPrueba &v, int tipo, int manga, int pierna, const std::vector<const Piloto *> &coches)
    {
        const manager::TSerie *serie = v.Resultados().BuscarSerie(tipo, manga, pierna);
        const QString padre = (tipo == 1 ? QStringLiteral("Final ") : QStringLiteral("Manga ")) + QChar(u'A' + manga - 1);
        if (!serie || !SeleccionarNodo(v, padre, QStringLiteral("Serie %1").arg(pierna)) || !v.BtnIniciarSerie->isEnabled()) {
            ADD_FAILURE() << "no run " << padre.toStdString() << " " << pierna;
            return 0;
        }
        const int carreraId = serie->carrera_id;
        QList<LapCounterUnit::Car> enPista;
        for (size_t i = 0; i < coches.size(); ++i) {
            const Piloto &p = *coches[i];
            // Each a millisecond apart at the first passing, that starts its race; then its laps, and off the track.
            enPista << LapCounterUnit::Car{p.transponder, tipo == 1 ? p.vueltaFinal : pierna == 1 ? p.vuelta1 : p.vuelta2,
                                           300 + int(i)};
        }
        unidad.SetCars(enPista, vueltas + 1);
        const qsizetype enviadas = testsupport::PipeSent(folder.DataFolder()).size();
        v.BtnIniciarSerie->trigger();
        if (!WaitUntil([&] { return testsupport::PipeSent(folder.DataFolder()).size() > enviadas; }, 10000)) {
            ADD_FAILURE() << "not handed over: " << Diagnostico();
            return 0;
        }
        const QString orden = testsupport::PipeSent(folder.DataFolder()).last();
        const QString fichero = orden.section(QLatin1Char(':'), 1);
        EXPECT_EQ(orden, (tipo == 1 ? QStringLiteral("race:") : QStringLiteral("autorace:")) + fichero);
        if (tipo == 1 && !Gestion().Conexion().EnviarOrden(QStringLiteral("autorace:") + fichero))
            return 0;
        const QString update = QStringLiteral("Update:%1:%2").arg(pruebaId).arg(carreraId);
        const QString siguiente = QStringLiteral("NextRace:%1").arg(carreraId);
        if (!WaitUntil([&] { return testsupport::PipeReceived(folder.DataFolder()).contains(siguiente); }, 60000)) {
            ADD_FAILURE() << "not raced: " << Diagnostico();
            return 0;
        }
        EXPECT_LT(testsupport::PipeReceived(folder.DataFolder()).indexOf(update),
                  testsupport::PipeReceived(folder.DataFolder()).indexOf(siguiente));
        return carreraId;
    }
    // What the lap counter makes of a run: each car timed from its first passing over `vueltas` laps of its own
    // time, the fastest first.
    QStringList Esperados(std::vector<std::pair<const Piloto *, int>> coches) const
    {
        std::stable_sort(coches.begin(), coches.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        QStringList filas;
        for (size_t i = 0; i < coches.size(); ++i)
            filas << QStringLiteral("%1|%2|%3|%4|%5|1")
                         .arg(coches[i].first->nombre)
                         .arg(i + 1)
                         .arg(vueltas)
                         .arg(vueltas * coches[i].second)
                         .arg(coches[i].second);
        return filas;
    }

    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    LapCounterUnit unidad;
    testsupport::TimingProgram kolvar{QStringLiteral(KOLVAR_PROGRAM), runtime};
    testsupport::ScriptedPrompt avisos;
    testsupport::ModalAnswer dialogos;
    QString ini;
    std::unique_ptr<manager::ProgramaGestor> gestor;
    int siguientesPedidas = 0;
    int pruebaId = 0;

    // Laps of every run; points of pole position (Hugo's) and of the meeting's fastest lap (David's, in final B).
    const int vueltas = 3;
    const int puntosPole = 2, puntosVueltaRapida = 1;
    // Heats A (the first five entered) and B. The legs add up to the qualifying order Hugo, Fran, Carla, Irene, Alba
    // (final A), Bruno, Elena, David, Gema, Jorge (final B). No lap time reaches 1.5 times another's in the same run,
    // so every car still completes its last lap once the winner has finished.
    const std::vector<Piloto> pilotos{
        {QStringLiteral("Alba"), 31, 430, 440, 440},  {QStringLiteral("Bruno"), 32, 410, 470, 460},
        {QStringLiteral("Carla"), 33, 460, 400, 450}, {QStringLiteral("David"), 34, 480, 450, 395},
        {QStringLiteral("Elena"), 35, 440, 480, 420}, {QStringLiteral("Fran"), 36, 420, 430, 410},
        {QStringLiteral("Gema"), 37, 470, 470, 440},  {QStringLiteral("Hugo"), 38, 405, 415, 430},
        {QStringLiteral("Irene"), 39, 450, 412, 400}, {QStringLiteral("Jorge"), 40, 490, 490, 480}};
};

TEST_F(ReunionCompleta, AMeetingRunsFromTheRegisterThroughBothProgramsToTheArchive)
{
    ArrancarGestor();
    ASSERT_TRUE(kolvar.Start(ini));
    ASSERT_TRUE(WaitUntil([&] { return Gestion().Conexion().Conectado() && unidad.Connected(); }, 20000)) << kolvar.Errors();

    // ---- a class, through "&Clases..." ----
    const QString clase = QStringLiteral("Turismo 1-10");
    dialogos.Then([&](QDialog &d) {
        auto &v = static_cast<manager::TFrmClases &>(d);
        v.BtnInsertar->click();
        v.Grid->item(v.Grid->currentRow(), manager::TFrmClases::ColNombre)->setText(clase);
        v.TntButton1->click();
    });
    Gestion().Accion(QStringLiteral("Clases1"))->trigger();
    const int claseId = platform::SqlScalar(DB(), QStringLiteral("SELECT clase_id FROM CLASE WHERE nombre=:n"), {{QStringLiteral(":n"), clase}}).toInt();
    ASSERT_GT(claseId, 0);

    // ---- ten drivers of the class, each through "Añadir" of the register and the driver dialog ----
    Gestion().Accion(QStringLiteral("Pilotos1"))->trigger();
    auto *registro = Gestion().findChild<manager::TFrmPilotos *>();
    ASSERT_NE(registro, nullptr);
    QStringList registrados;
    for (size_t i = 0; i < pilotos.size(); ++i) {
        const Piloto &p = pilotos[i];
        dialogos.Then([&, i](QDialog &d) {
            auto &c = static_cast<manager::TFrmCoche &>(d);
            c.ENombre->setText(p.nombre);
            c.ETransponder->setEditText(QString::number(p.transponder));
            // Each its own radio frequency: no heat shares one.
            c.EFrecuencia->setText(QString::number(i + 1));
            c.CBClase->setCurrentIndex(c.CBClase->findData(claseId));
            c.BtnAceptar->click();
        });
        registro->BtnAnadir->click();
        registrados << QStringLiteral("%1|%2|%3|%4").arg(p.nombre).arg(p.transponder).arg(i + 1).arg(claseId);
    }
    EXPECT_EQ(Filas(QStringLiteral("SELECT nombre, transponder, frecuencia, clase FROM PILOTO ORDER BY piloto_id")), registrados);
    registro->parentWidget()->close();

    // ---- a championship of the class that gives points for pole position and the fastest lap, and its race ----
    Gestion().Accion(QStringLiteral("Abrir1"))->trigger();
    manager::TFrmCampeonato *campeonato = Gestion().VentanaCampeonatoActiva();
    ASSERT_NE(campeonato, nullptr);
    campeonato->CBClase->setCurrentIndex(campeonato->CBClase->findData(claseId));
    campeonato->ENombre->setText(QStringLiteral("Copa de otoño"));
    campeonato->EPuntosPolePosition->setText(QString::number(puntosPole));
    campeonato->EPuntosVueltaRapida->setText(QString::number(puntosVueltaRapida));
    campeonato->ChkPuntosVueltaSoloFinales->setChecked(false);
    ASSERT_TRUE(campeonato->BtnGrabarClick()) << Avisos().join(QLatin1Char('|')).toStdString();
    const int campeonatoId = campeonato->CampeonatoId();
    ASSERT_GT(campeonatoId, 0);
    campeonato->BtnNuevaPrueba->click();
    manager::TFrmPrueba *v = Gestion().VentanaPruebaActiva();
    ASSERT_NE(v, nullptr);
    pruebaId = v->PruebaId();
    EXPECT_EQ(Filas(QStringLiteral("SELECT campeonato_id, clase_id FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), pruebaId}}),
              QStringList{QStringLiteral("%1|%2").arg(campeonatoId).arg(claseId)});
    // The championship's points table, place by place.
    std::map<int, int> puntosPuesto;
    for (const QString &f : Filas(QStringLiteral("SELECT u.posicion, u.puntos FROM CAMPEONATO c JOIN PUNTOS u ON "
                                                 "u.id_puntuacion=c.id_puntuacion WHERE c.campeonato_id=:c"),
                                  {{QStringLiteral(":c"), campeonatoId}}))
        puntosPuesto[f.section(QLatin1Char('|'), 0, 0).toInt()] = f.section(QLatin1Char('|'), 1).toInt();
    ASSERT_GE(puntosPuesto.size(), 10u);

    // Its settings: two legs of heats of five over three laps, after a practice of a second, started by themselves,
    // each car on its first passing; the legs added up; finals of five over three laps.
    v->ENombre->setText(QStringLiteral("Gran Premio"));
    v->EMinimoVuelta->setText(QStringLiteral("0.1"));
    v->ETiempoUltimaVuelta->setText(QStringLiteral("2"));
    v->EDuracionEntrenoH->setText(QStringLiteral("0"));
    v->EDuracionEntrenoM->setText(QStringLiteral("0"));
    v->EDuracionEntrenoS->setText(QStringLiteral("1"));
    v->ESeriesManga->setText(QStringLiteral("2"));
    v->EPilotosSerie->setText(QStringLiteral("5"));
    manager::TFrmPrueba::SeleccionarPorCodigo(v->CBSalidaManga, 0);
    v->ETiempoLanzadaMangas->setText(QStringLiteral("0"));
    v->ChkInicioAutomaticoMangas->setChecked(true);
    v->rbDuracionVueltasMangas->setChecked(true);
    v->EDuracionMangasL->setText(QString::number(vueltas));
    manager::TFrmPrueba::SeleccionarPorCodigo(v->CBClasificaMangas, 0);
    v->CBTipoClasificacionSeriesMangas->setCurrentIndex(0);
    v->EPuntuanSeriesMangas->setText(QStringLiteral("2"));
    v->ESeriesFinal->setText(QStringLiteral("1"));
    manager::TFrmPrueba::SeleccionarPorCodigo(v->CBSalidaFinal, 0);
    v->ETiempoLanzadaFinal->setText(QStringLiteral("0"));
    v->rbDuracionVueltasFinales->setChecked(true);
    v->EDuracionFinalL->setText(QString::number(vueltas));
    manager::TFrmPrueba::SeleccionarPorCodigo(v->CBClasificaFinales, 0);
    v->EAccesoDirectoFinal->setText(QStringLiteral("5"));
    v->EMinimoPilotosFinal->setText(QStringLiteral("3"));
    ASSERT_TRUE(v->BtnGrabarClick()) << Avisos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Filas(QStringLiteral("SELECT nombre, num_series_por_manga, num_pilotos_series, tipo_duracion_mangas, duracion_mangas, "
                                   "tipo_duracion_finales, duracion_finales, Pilotos_acceso_directo_final, pilotos_min_final, "
                                   "tipo_clasificacion_series_mangas, series_mangas_puntuan, inicio_automatico_mangas, "
                                   "tipo_salida_mangas, tipo_salida_final, tiempo_minimo_vuelta, cerrada FROM PRUEBA WHERE "
                                   "prueba_id=:p"),
                    {{QStringLiteral(":p"), pruebaId}}),
              QStringList{QStringLiteral("Gran Premio|2|5|1|3|1|3|5|3|0|2|1|0|0|0.1|0")});
    EXPECT_EQ(Avisos(), QStringList{});

    // ---- the ten drivers entered from the register, all picked at once: the picker, with nobody left, closes ----
    dialogos.Then([](QDialog &d) {
        auto &r = static_cast<manager::TFrmPilotos &>(d);
        r.DBGrid1->selectAll();
        r.BtnInscribir->click();
        EXPECT_FALSE(r.isVisible());
    });
    v->PageControl1->setCurrentIndex(1);
    v->BtnInscribir->trigger();
    QStringList inscritos;
    for (const Piloto &p : pilotos)
        inscritos << QStringLiteral("%1|%2|%3").arg(p.nombre).arg(p.transponder).arg(claseId);
    EXPECT_EQ(Inscripciones(QStringLiteral("i.transponder, i.clase"), QStringLiteral("i.inscripcion_id")), inscritos);
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 10);
    // No final position nor points before any final is raced.
    EXPECT_EQ(ConPuntosDeFinal(), QStringList{});

    // ---- "Generar Mangas": heats A and B of five in entry order, two legs each ----
    // The entries' check follows in its report: no heat shares a frequency or a transponder.
    QString informe;
    dialogos.Then([&](QDialog &d) {
        informe = static_cast<manager::TFrmConflictos &>(d).Vista->toPlainText();
        d.reject();
    });
    v->BtnDistribuir->trigger();
    EXPECT_EQ(informe.count(QStringLiteral("No hay conflictos")), 2) << informe.toStdString();
    // Nothing was dealt or raced yet: the first distribution erases nothing and asks nothing.
    EXPECT_EQ(Avisos(), QStringList{});
    QStringList mangas;
    for (size_t i = 0; i < pilotos.size(); ++i)
        mangas << QStringLiteral("%1|%2|%3").arg(pilotos[i].nombre).arg(i / 5 + 1).arg(i % 5 + 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT p.nombre, m.manga, m.dorsal FROM INSCRIPCION_MANGA m JOIN INSCRIPCION_PRUEBA i ON "
                                   "i.inscripcion_id=m.inscripcion_id JOIN PILOTO p ON p.piloto_id=i.piloto_id WHERE "
                                   "i.prueba_id=:p AND m.clasificatoria=1 ORDER BY m.manga, m.dorsal"),
                    {{QStringLiteral(":p"), pruebaId}}),
              mangas);
    EXPECT_EQ(Filas(QStringLiteral("SELECT tipo_carrera, grupo, numero_carrera FROM CARRERA WHERE prueba_id=:p ORDER BY grupo, "
                                   "numero_carrera"),
                    {{QStringLiteral(":p"), pruebaId}}),
              (QStringList{QStringLiteral("0|1|1"), QStringLiteral("0|1|2"), QStringLiteral("0|2|1"), QStringLiteral("0|2|2")}));

    // ---- the heats, leg by leg, each handed to the timing program and raced on the lap counter ----
    for (int pierna = 1; pierna <= 2; ++pierna)
        for (int manga = 1; manga <= 2; ++manga) {
            std::vector<const Piloto *> coches;
            std::vector<std::pair<const Piloto *, int>> vueltasCoches;
            for (size_t i = size_t(manga - 1) * 5; i < size_t(manga) * 5; ++i) {
                coches.push_back(&pilotos[i]);
                vueltasCoches.emplace_back(&pilotos[i], pierna == 1 ? pilotos[i].vuelta1 : pilotos[i].vuelta2);
            }
            const int carreraId = Correr(*v, 0, manga, pierna, coches);
            ASSERT_GT(carreraId, 0);
            EXPECT_EQ(ResultadosSerie(carreraId), Esperados(vueltasCoches)) << "heat " << manga << " leg " << pierna;
            EXPECT_EQ(platform::SqlScalar(DB(), QStringLiteral("SELECT fecha_fin>0 FROM CARRERA WHERE carrera_id=:c"),
                                          {{QStringLiteral(":c"), carreraId}})
                          .toInt(),
                      1);
        }
    EXPECT_EQ(siguientesPedidas, 4);
    EXPECT_EQ(Avisos(), QStringList{});

    // The qualifying classification adds each driver's legs up: laps, then time.
    std::vector<const Piloto *> clasificacion;
    for (const Piloto &p : pilotos)
        clasificacion.push_back(&p);
    std::sort(clasificacion.begin(), clasificacion.end(),
              [](const Piloto *a, const Piloto *b) { return a->vuelta1 + a->vuelta2 < b->vuelta1 + b->vuelta2; });
    QStringList nombresClasificacion, posicionesManga;
    for (size_t i = 0; i < clasificacion.size(); ++i) {
        nombresClasificacion << clasificacion[i]->nombre;
        posicionesManga << QStringLiteral("%1|%2|%2").arg(clasificacion[i]->nombre).arg(i + 1);
    }
    v->SeleccionarVista(manager::VistaClasificacionMangas);
    EXPECT_EQ(NombresDetalle(*v), nombresClasificacion);
    EXPECT_EQ(Inscripciones(QStringLiteral("i.posicion_manga, i.posicion_para_final"), QStringLiteral("i.posicion_manga")),
              posicionesManga);
    // No final position nor points before any final is raced.
    EXPECT_EQ(ConPuntosDeFinal(), QStringList{});

    // ---- "Generar finales": final A of the first five, final B of the next, on the grid of the classification ----
    ASSERT_TRUE(v->BtnPrepararFinales->isEnabled());
    v->BtnPrepararFinales->trigger();
    EXPECT_EQ(Avisos(), QStringList{QStringLiteral("Finales listas para disputar")});
    QStringList parrillas;
    for (size_t i = 0; i < clasificacion.size(); ++i)
        parrillas << QStringLiteral("%1|%2|%3|%2|%3").arg(clasificacion[i]->nombre).arg(i / 5 + 1).arg(i % 5 + 1);
    EXPECT_EQ(Filas(QStringLiteral("SELECT p.nombre, f.final, f.dorsal, i.final, i.dorsal_final FROM INSCRIPCION_FINAL f JOIN "
                                   "INSCRIPCION_PRUEBA i ON i.inscripcion_id=f.inscripcion_id JOIN PILOTO p ON "
                                   "p.piloto_id=i.piloto_id WHERE i.prueba_id=:p ORDER BY f.final, f.dorsal"),
                    {{QStringLiteral(":p"), pruebaId}}),
              parrillas);
    EXPECT_EQ(Filas(QStringLiteral("SELECT grupo, numero_carrera FROM CARRERA WHERE prueba_id=:p AND tipo_carrera=1 ORDER BY grupo"),
                    {{QStringLiteral(":p"), pruebaId}}),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|1")}));
    // No final position nor points before any final is raced.
    EXPECT_EQ(ConPuntosDeFinal(), QStringList{});

    // ---- final B, then final A, raced ----
    std::vector<std::vector<const Piloto *>> finales{{clasificacion.begin(), clasificacion.begin() + 5},
                                                    {clasificacion.begin() + 5, clasificacion.end()}};
    std::vector<int> carrerasFinal(2);
    for (int manga = 2; manga >= 1; --manga) {
        const std::vector<const Piloto *> &parrilla = finales[size_t(manga - 1)];
        std::vector<std::pair<const Piloto *, int>> vueltasCoches;
        for (const Piloto *p : parrilla)
            vueltasCoches.emplace_back(p, p->vueltaFinal);
        carrerasFinal[size_t(manga - 1)] = Correr(*v, 1, manga, 1, parrilla);
        ASSERT_GT(carrerasFinal[size_t(manga - 1)], 0);
        EXPECT_EQ(ResultadosSerie(carrerasFinal[size_t(manga - 1)]), Esperados(vueltasCoches)) << "final " << manga;
    }
    EXPECT_EQ(Avisos(), QStringList{});

    // The finals classification: final A's order, then final B's. Points: the table's for the place, plus pole
    // position for the qualifying winner and the fastest lap of the meeting for its driver.
    const Piloto *pole = clasificacion.front();
    const Piloto *vueltaRapida = &*std::min_element(pilotos.begin(), pilotos.end(), [](const Piloto &a, const Piloto &b) {
        return std::min({a.vuelta1, a.vuelta2, a.vueltaFinal}) < std::min({b.vuelta1, b.vuelta2, b.vueltaFinal});
    });
    auto clasificacionFinal = [&](std::vector<std::vector<const Piloto *>> orden) {
        QStringList nombres, filas;
        for (auto &final : orden)
            for (const Piloto *p : final) {
                nombres << p->nombre;
                const int puesto = int(nombres.size());
                const int puntos = puntosPuesto[puesto] + (p == pole ? puntosPole : 0) + (p == vueltaRapida ? puntosVueltaRapida : 0);
                filas << QStringLiteral("%1|%2|%3").arg(p->nombre).arg(puesto).arg(puntos);
            }
        return std::pair{nombres, filas};
    };
    for (auto &final : finales)
        std::stable_sort(final.begin(), final.end(), [](const Piloto *a, const Piloto *b) { return a->vueltaFinal < b->vueltaFinal; });
    {
        const auto [nombres, filas] = clasificacionFinal(finales);
        v->SeleccionarVista(manager::VistaClasificacionFinales);
        EXPECT_EQ(NombresDetalle(*v), nombres);
        EXPECT_EQ(Inscripciones(QStringLiteral("i.posicion_final, i.puntos"), QStringLiteral("i.posicion_final")), filas);
    }

    // ---- "&Editar resultado": the last of final B gets a lap more than its winner, and wins it ----
    const Piloto *ultimoB = finales[1].back();
    ASSERT_TRUE(SeleccionarNodo(*v, QStringLiteral("Final B"), QStringLiteral("Serie 1")));
    ASSERT_TRUE(SeleccionarFila(*v, ultimoB->nombre));
    QString editado;
    dialogos.Then([&](QDialog &d) {
        auto &r = static_cast<manager::TFrmResultadoCarrera &>(d);
        editado = r.EPiloto->text() + QLatin1Char('|') + r.EVueltas->text();
        r.EVueltas->setText(QString::number(vueltas + 1));
        r.BtnAceptar->click();
    });
    v->Editarresultado1Click();
    EXPECT_EQ(editado, QStringLiteral("%1|%2").arg(ultimoB->nombre).arg(vueltas));
    std::rotate(finales[1].begin(), finales[1].end() - 1, finales[1].end());
    QStringList finalB;
    for (const Piloto *p : finales[1])
        finalB << p->nombre + QLatin1Char('|') + QString::number(p == ultimoB ? vueltas + 1 : vueltas);
    EXPECT_EQ(Filas(QStringLiteral("SELECT p.nombre, r.numero_vueltas FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                                   "i.inscripcion_id=r.inscripcion_id JOIN PILOTO p ON p.piloto_id=i.piloto_id WHERE "
                                   "r.carrera_id=:c ORDER BY r.posicion"),
                    {{QStringLiteral(":c"), carrerasFinal[1]}}),
              finalB);
    EXPECT_EQ(NombresDetalle(*v).value(0), ultimoB->nombre);

    // ---- "Cerrar": the finals classification is stored with the edited result ----
    v->BtnFinPrueba->trigger();
    EXPECT_EQ(Avisos(), QStringList{QStringLiteral("Finalizando la prueba se actualizarán las clasificaciones y no se permitirá "
                                                   "reiniciar ninguna carrera. ¿Desea continuar?")});
    EXPECT_EQ(platform::SqlScalar(DB(), QStringLiteral("SELECT cerrada FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), pruebaId}}).toInt(), 1);
    const auto [nombresCierre, filasCierre] = clasificacionFinal(finales);
    EXPECT_EQ(v->Resultados().TipoVista, manager::VistaClasificacionFinales);
    EXPECT_EQ(NombresDetalle(*v), nombresCierre);
    EXPECT_EQ(Inscripciones(QStringLiteral("i.posicion_final, i.puntos"), QStringLiteral("i.posicion_final")), filasCierre);

    // ---- "Editar p&untos" on one driver of the closed race ----
    // On the finals view that "Cerrar" left, as the operator finds it.
    const Piloto *corregido = finales[1][2];
    ASSERT_TRUE(SeleccionarFila(*v, corregido->nombre));
    QString titulo;
    v->PedirPuntos = [&](const QString &t, const QString &) -> std::optional<QString> {
        titulo = t;
        return QStringLiteral("99");
    };
    v->Editarpuntos1Click();
    EXPECT_EQ(titulo, QStringLiteral("Nueva puntuación para ") + corregido->nombre);
    QStringList filasPuntos = filasCierre;
    for (QString &f : filasPuntos)
        if (f.startsWith(corregido->nombre + QLatin1Char('|')))
            f = f.section(QLatin1Char('|'), 0, 1) + QStringLiteral("|99");
    EXPECT_EQ(Inscripciones(QStringLiteral("i.posicion_final, i.puntos"), QStringLiteral("i.posicion_final")), filasPuntos);
    EXPECT_EQ(Avisos(), QStringList{});

    // ---- "Exportar carrera ...": the race folder and the database in one archive ----
    for (QMdiSubWindow *s : Gestion().Mdi()->subWindowList())
        if (s->widget() == v)
            Gestion().Mdi()->setActiveSubWindow(s);
    ASSERT_EQ(Gestion().VentanaPruebaActiva(), v);
    const QString zip = folder.dir.file(QStringLiteral("archivo/Gran Premio.zip"));
    QDir().mkpath(QFileInfo(zip).absolutePath());
    auto elegir = [&] {
        dialogos.Then([zip](QDialog &d) {
            if (auto *nombre = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nombre->setText(zip);
            d.accept();
        });
    };
    elegir();
    Gestion().Accion(QStringLiteral("Exportarcarrera1"))->trigger();
    // The export says where it wrote, and nothing else.
    EXPECT_EQ(Avisos(), QStringList{QStringLiteral("Se ha exportado el archivo %1.").arg(zip)});
    const QStringList entradas = platform::ZipArchive::Entradas(zip);
    const QString carpeta = clase + QStringLiteral("/Copa de otoño/Gran Premio/");
    for (const QString &f : QStringList{QStringLiteral("kolvar.db"), carpeta + QStringLiteral("Manga_A.Serie.1.rcf"),
                             carpeta + QStringLiteral("Manga_B.Serie.2.dat"), carpeta + QStringLiteral("Final_A.rcf"),
                             carpeta + QStringLiteral("Final_B.dat")})
        EXPECT_TRUE(entradas.contains(f)) << f.toStdString() << " in " << entradas.join(QLatin1Char('|')).toStdString();
    const QStringList exportado = Estado();

    // The meeting is over: the timing program closes; then a wrong change, and the archive is imported again.
    EXPECT_TRUE(kolvar.Close());
    platform::SqlExec(DB(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET puntos=0"));
    platform::SqlExec(DB(), QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), carrerasFinal[0]}});
    ASSERT_NE(Estado(), exportado);
    elegir();
    Gestion().Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    // The wrong change stays in the copy of the database replaced.
    const QDir datos(gestor->Datos()->Carpeta());
    const QStringList copias = datos.entryList({QStringLiteral("kolvar-*.db")}, QDir::Files);
    ASSERT_EQ(copias.size(), 1);
    EXPECT_EQ(Avisos(), (QStringList{QStringLiteral("Se sustituirá toda la información actual por la incluida en el archivo. Esta "
                                                    "operación no puede deshacerse ¿desea continuar?"),
                                     QStringLiteral("Se ha importado el archivo %1.\n\nLa base de datos anterior se ha "
                                                    "guardado en %2.")
                                         .arg(zip, datos.filePath(copias[0]))}));
    EXPECT_EQ(Estado(), exportado);
    EXPECT_EQ(dialogos.shown, (QStringList{QStringLiteral("FrmClases")} + QStringList(10, QStringLiteral("FrmCoche")) +
                               QStringList{QStringLiteral("FrmPilotos"), QStringLiteral("FrmConflictos"),
                                           QStringLiteral("FrmResultadoCarrera"), QStringLiteral("QFileDialog"),
                                           QStringLiteral("QFileDialog")}));
}

}  // namespace
