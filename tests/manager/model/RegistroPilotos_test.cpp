#include "RegistroTestSupport.h"
#include "uFotos.h"

#include <QImage>
#include <QSet>

#include <algorithm>

namespace {

using manager::FiltroRegistro;
using manager::OpcionesGrabarPiloto;
using manager::TRegistroPilotos;
using Ficha = manager::uFrmCoche::TCoche;
using platform::Button;

class RegistroTest : public testsupport::Registro {
protected:
    QSet<QString> Nombres(const FiltroRegistro &f)
    {
        QSet<QString> nombres;
        for (const manager::FilaRegistro &r : manager::BuscarPilotos(db(), f))
            nombres.insert(r.nombre);
        return nombres;
    }
    static QList<timing::TTransponderExtra> Ordenados(QList<timing::TTransponderExtra> l)
    {
        std::sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a.codigo < b.codigo; });
        return l;
    }
    static QSet<QString> Set(std::initializer_list<const char *> l)
    {
        QSet<QString> s;
        for (const char *n : l)
            s.insert(QString::fromUtf8(n));
        return s;
    }
};

TEST_F(RegistroTest, TheSearchIgnoresAccentsAndCaseAndTakesQuotesAsData)
{
    Nuevo(QStringLiteral("José Pérez"));
    Nuevo(QStringLiteral("JOSÉ LUIS"));
    Nuevo(QStringLiteral("PEÑA Ruiz"));
    Nuevo(QStringLiteral("Pat O'Neil"));
    Nuevo(QStringLiteral("Ñu dormido"), {}, 0, {}, false);
    const int luis = Nuevo(QStringLiteral("Luis Ortega"));
    platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder) VALUES (:p, 'TX9')"),
                      {{QStringLiteral(":p"), luis}});

    const struct {
        const char *nombre, *transponder;
        bool soloActivos;
        QSet<QString> esperados;
    } casos[] = {
        {"jose", "", true, Set({"José Pérez", "JOSÉ LUIS"})},
        {"ñ", "", true, Set({"PEÑA Ruiz"})},
        {"ñ", "", false, Set({"PEÑA Ruiz", "Ñu dormido"})},
        {"O'Neil", "", true, Set({"Pat O'Neil"})},
        {"", "TX9", true, Set({"Luis Ortega"})},  // held only in his list of transponders
        {"", "TX", true, {}},                     // transponders match exactly
        {"'); DELETE FROM PILOTO; --", "'", true, {}},
    };
    for (const auto &c : casos) {
        FiltroRegistro f;
        f.nombre = QString::fromUtf8(c.nombre);
        f.transponder = QString::fromUtf8(c.transponder);
        f.soloActivos = c.soloActivos;
        EXPECT_EQ(Nombres(f), c.esperados) << c.nombre << " / " << c.transponder;
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 6);
}

TEST_F(RegistroTest, EntryModeHidesTheDriversAlreadyEnteredAndShowsTheirGroup)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    Nuevo(QStringLiteral("Bea"));
    auto prueba = Prueba(QStringLiteral("R1"));
    Inscribir(prueba->prueba_id, ana);
    FiltroRegistro f;
    f.pruebaInscripcion = prueba->prueba_id;
    EXPECT_EQ(Nombres(f), Set({"Bea"}));
    f.pruebaInscripcion = 0;
    EXPECT_EQ(Nombres(f), Set({"Ana", "Bea"}));
}

TEST_F(RegistroTest, TheSortFollowsTitleClicksAndOnlyListedFieldsReachTheStatement)
{
    EXPECT_EQ(manager::OrdenTrasClic(QStringLiteral("nombre"), QStringLiteral("club")), QStringLiteral("club ASC"));
    EXPECT_EQ(manager::OrdenTrasClic(QStringLiteral("club ASC"), QStringLiteral("club")), QStringLiteral("club DESC"));
    EXPECT_EQ(manager::OrdenTrasClic(QStringLiteral("club DESC"), QStringLiteral("club")), QStringLiteral("club ASC"));
    EXPECT_TRUE(manager::ConsultaRegistroPilotos({}, QStringLiteral("ranking DESC")).sql.endsWith(QStringLiteral("ORDER BY ranking DESC")));
    EXPECT_TRUE(manager::ConsultaRegistroPilotos({}, QStringLiteral("1; DROP TABLE PILOTO")).sql.endsWith(QStringLiteral("ORDER BY nombre")));
    Nuevo(QStringLiteral("Bea"));
    Nuevo(QStringLiteral("Ana"));
    const auto filas = manager::BuscarPilotos(db(), {}, QStringLiteral("nombre DESC"));
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].nombre, QStringLiteral("Bea"));
}

TEST_F(RegistroTest, LicencesAreUniqueAndBlanksAreStoredAsNull)
{
    const int ana = Nuevo(QStringLiteral("Ana"), QStringLiteral("L-1"));
    const int bea = Nuevo(QStringLiteral("Bea"), QStringLiteral("   "));
    const int eva = Nuevo(QStringLiteral("Eva"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE licencia IS NULL AND piloto_id IN (:a, :b)"),
                    {{QStringLiteral(":a"), bea}, {QStringLiteral(":b"), eva}}),
              2);
    const struct {
        int piloto;
        const char *licencia;
        bool unica;
    } casos[] = {
        {bea, "L-1", false},   // another driver's licence
        {ana, "L-1", true},    // his own
        {0, "L-1", false},     // a new driver
        {eva, "", true},       // a second empty licence
        {eva, "  ", true},
        {0, "L-1' OR '1'='1", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(registro->LicenciaUnica(c.piloto, QString::fromUtf8(c.licencia)), c.unica) << c.piloto << " " << c.licencia;
}

TEST_F(RegistroTest, ANewDriverKeepsTheIdOfHisOwnRowWhenAnotherRowArrivesMeanwhile)
{
    // Another writer's row lands between the insert and any read of the table's highest id.
    platform::SqlExec(db(), QStringLiteral("CREATE TEMP TRIGGER otro_escritor AFTER INSERT ON PILOTO WHEN NEW.piloto_id < 5000 "
                                           "BEGIN INSERT INTO PILOTO (piloto_id, nombre) VALUES (NEW.piloto_id + 5000, 'Otro'); END"));
    Ficha c;
    c.Nombre = QStringLiteral("Nuevo");
    c.Foto = QImage(40, 30, QImage::Format_RGB888);
    c.Foto.fill(Qt::red);
    c.Transponders = {{QStringLiteral("T1"), QStringLiteral("Rojo"), 2}, {QStringLiteral("T'2"), QString(), 0}};
    registro->GrabarPiloto(c);
    const int nuevo = int(Count(QStringLiteral("SELECT piloto_id FROM PILOTO WHERE nombre='Nuevo'")));
    ASSERT_GT(nuevo, 0);
    EXPECT_EQ(c.Id, nuevo);
    EXPECT_LT(c.Id, int(Count(QStringLiteral("SELECT MAX(piloto_id) FROM PILOTO"))));
    EXPECT_EQ(Ordenados(manager::uFrmCoche::CargarTransponders(db(), nuevo)), Ordenados(c.Transponders));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id<>:p"), {{QStringLiteral(":p"), nuevo}}), 0);
    Ficha leido;
    ASSERT_TRUE(leido.Cargar(db(), nuevo));
    EXPECT_EQ(leido.Foto.size(), QSize(40, 30));

    auto prueba = Prueba(QStringLiteral("R1"));
    EXPECT_EQ(registro->InscribirPiloto(*prueba, c.Id), TRegistroPilotos::Resultado::Inscrito);
    EXPECT_EQ(Count(QStringLiteral("SELECT piloto_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), prueba->prueba_id}}),
              nuevo);
}

// A save writes a picture only when it changed: a stored JPEG is not encoded again (each encoding loses a little),
// and a stored picture that is no JPEG or is damaged is not lost because it cannot be read. Each save and load is
// a database closed and opened again.
TEST_F(RegistroTest, ASaveKeepsTheStoredBytesOfAPictureItDidNotChange)
{
    const QByteArray jpeg = FicheroImagen("jpeg", 60);
    const QByteArray png = FicheroImagen("png");
    const QByteArray damaged = QByteArray::fromHex("ffd8ffe0") + " not a picture";
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_FALSE(png.isEmpty());
    ASSERT_FALSE(manager::CargarFoto(jpeg).isNull());
    enum class Accion { Ninguna, Nueva, Quitar };
    enum class Queda { LaGuardada, UnaNueva, Ninguna };
    const struct {
        const char *caso;
        QByteArray guardada;
        Accion accion;
        Queda queda;
    } casos[] = {
        {"a JPEG, the nick changed", jpeg, Accion::Ninguna, Queda::LaGuardada},
        {"a PNG", png, Accion::Ninguna, Queda::LaGuardada},
        {"damaged bytes", damaged, Accion::Ninguna, Queda::LaGuardada},
        {"a PNG cleared: nothing was shown, nothing goes", png, Accion::Quitar, Queda::LaGuardada},
        {"a JPEG cleared", jpeg, Accion::Quitar, Queda::Ninguna},
        {"a JPEG replaced", jpeg, Accion::Nueva, Queda::UnaNueva},
        {"damaged bytes replaced", damaged, Accion::Nueva, Queda::UnaNueva},
        {"none, a new one", QByteArray(), Accion::Nueva, Queda::UnaNueva},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const int id = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO PILOTO (nombre, foto, bandera) VALUES ('Ana', :f, :f)"),
                                               {{QStringLiteral(":f"), c.guardada}}));
        Reabrir();
        Ficha ana;
        ASSERT_TRUE(ana.Cargar(db(), id));
        ana.Nick = QStringLiteral("Rayo");
        QImage nueva(30, 20, QImage::Format_RGB888);
        nueva.fill(Qt::darkBlue);
        if (c.accion != Accion::Ninguna)
            ana.Foto = ana.Bandera = c.accion == Accion::Nueva ? nueva : QImage();
        registro->GrabarPiloto(ana);
        Reabrir();
        EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT nick FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), id}}),
                  QStringLiteral("Rayo"));
        for (const char *columna : {"foto", "bandera"}) {
            const QByteArray bytes = Imagen(id, columna);
            switch (c.queda) {
            case Queda::LaGuardada:
                EXPECT_EQ(bytes, c.guardada) << columna;
                break;
            case Queda::Ninguna:
                EXPECT_TRUE(bytes.isEmpty()) << columna;
                break;
            case Queda::UnaNueva:
                EXPECT_EQ(manager::CargarFoto(bytes).size(), QSize(30, 20)) << columna;
                break;
            }
        }

        // Loaded and saved again, a picture written once keeps its bytes.
        const QByteArray escrita = Imagen(id, "foto");
        Ficha otraVez;
        ASSERT_TRUE(otraVez.Cargar(db(), id));
        registro->GrabarPiloto(otraVez);
        Reabrir();
        EXPECT_EQ(Imagen(id, "foto"), escrita);
    }
}

TEST_F(RegistroTest, WritingADriverMakesHisTransponderRowsEqualToHisList)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    Ficha c;
    ASSERT_TRUE(c.Cargar(db(), ana));
    c.Transponders = {{QStringLiteral("A"), QStringLiteral("uno"), 1}, {QStringLiteral("B"), QStringLiteral("dos"), 2}};
    registro->GrabarPiloto(c);
    c.Transponders = {{QStringLiteral("B"), QStringLiteral("dos'"), 3}, {QStringLiteral("C"), QString(), 0},
                      {QStringLiteral("C"), QStringLiteral("repetido"), 5}};
    registro->GrabarPiloto(c);
    EXPECT_EQ(Ordenados(manager::uFrmCoche::CargarTransponders(db(), ana)),
              (QList<timing::TTransponderExtra>{{QStringLiteral("B"), QStringLiteral("dos'"), 3}, {QStringLiteral("C"), QString(), 0}}));
    // The driver's own columns only: his list stays.
    OpcionesGrabarPiloto sinLista;
    sinLista.transponders = false;
    c.Transponders.clear();
    registro->GrabarPiloto(c, sinLista);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), ana}}), 2);
    registro->GrabarPiloto(c);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), ana}}), 0);
}

TEST_F(RegistroTest, EnteringDriversOfAnotherClassAsksAndAnEnteredDriverIsWarned)
{
    Clases({{71, "GT"}, {72, "F1"}});
    const int a = Nuevo(QStringLiteral("Ana"), {}, 71);
    const int b = Nuevo(QStringLiteral("Bea"), {}, 72);
    const int c = Nuevo(QStringLiteral("Cris"), {}, 71);
    auto prueba = Prueba(QStringLiteral("R1"));
    prueba->clase_id = 71;
    prompt.answer(Button::No);
    QStringList resultados;
    for (int id : {a, b, c}) {
        QString nombre;
        resultados << QString::number(int(registro->InscribirPiloto(*prueba, id, &nombre))) + nombre;
    }
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("0Ana"), QStringLiteral("1"), QStringLiteral("0Cris")}));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("(Bea/F1)"))) << prompt.shown[0].text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), prueba->prueba_id}}),
              2);
    EXPECT_EQ(Count(QStringLiteral("SELECT MAX(dorsal) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), prueba->prueba_id}}),
              2);

    EXPECT_EQ(registro->InscribirPiloto(*prueba, a), TRegistroPilotos::Resultado::YaInscrito);
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].text, QStringLiteral("Ese piloto ya está inscrito"));
}

// A driver stored with class -1 and a race with class 0 (or the other way round) both have no class: no question.
TEST_F(RegistroTest, NoClassIsZeroOrMinusOneWhenADriverIsEntered)
{
    const struct {
        int piloto, prueba;
        bool pregunta;
    } casos[] = {{-1, 0, false}, {0, -1, false}, {-1, -1, false}, {0, 0, false}, {-1, 71, true}, {71, 0, true}};
    for (const auto &c : casos) {
        const int id = Nuevo(QStringLiteral("Piloto %1 %2").arg(c.piloto).arg(c.prueba));
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET clase=:c WHERE piloto_id=:id"),
                          {{QStringLiteral(":c"), c.piloto}, {QStringLiteral(":id"), id}});
        auto prueba = Prueba(QStringLiteral("R"));
        prueba->clase_id = c.prueba;
        prompt.shown.clear();
        EXPECT_EQ(registro->InscribirPiloto(*prueba, id), TRegistroPilotos::Resultado::Inscrito);
        EXPECT_EQ(prompt.shown.size(), c.pregunta ? 1 : 0) << c.piloto << " " << c.prueba;
    }
}

TEST_F(RegistroTest, TeamRowsTakeQuotesAsData)
{
    const int equipo = Nuevo(QStringLiteral("Equipo"));
    const int ana = Nuevo(QStringLiteral("Ana"));
    registro->InsertarMiembro(equipo, ana, QStringLiteral("7'7"));
    registro->GrabarTransponderMiembro(equipo, ana, QStringLiteral("8'8"));
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT transponder FROM PILOTO_EQUIPO WHERE id_equipo=:e"),
                                  {{QStringLiteral(":e"), equipo}})
                  .toString(),
              QStringLiteral("8'8"));
    registro->BorrarMiembro(equipo, ana);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO_EQUIPO")), 0);
}

}  // namespace
