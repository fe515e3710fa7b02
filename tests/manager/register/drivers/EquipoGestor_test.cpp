/*
 * Drives the team editor through its windows and through the register class behind it, then checks
 * what is stored. The windows are modal, so a test first queues its answers in the order the
 * windows will open and only then calls EditarEquipo; an answer that must open a further window
 * defers its clicks with a zero timer. Teams and drivers share the PILOTO table, while
 * PILOTO_EQUIPO ties a member to a team with a transponder for that team. Stored results are read
 * back with plain SQL or by loading the team afresh.
 */
#include "RegistroTestSupport.h"

#include "DialogoPiloto.h"
#include "SoundFakes.h"
#include "VentanaPilotos.h"
#include "uEquipoGestor.h"
#include "uFotos.h"
#include "uFrmEditaEquipo.h"
#include "uSAPI5.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlRecord>

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using manager::TEquipoRegistro;
using manager::TFrmCoche;
using Ficha = manager::uFrmCoche::TCoche;

namespace {

// Stores teams and reads rows back in a form that compares in one step: a driver's row as a map of
// columns, the lists as texts such as 11=mío/81.
class Equipo : public testsupport::Registro {
protected:
    int Team(const QString &nombre, const QString &transponder = {})
    {
        Ficha c;
        c.Nombre = nombre;
        c.EsEquipo = true;
        c.Transponder = transponder;
        registro->GrabarPiloto(c);
        // GrabarPiloto writes the new row's id into c, so the id can be read only after the call.
        return c.Id;
    }
    // The driver's row, pictures as their sizes (a stored JPEG is written anew).
    std::map<QString, QVariant> Fila(int id)
    {
        std::map<QString, QVariant> fila;
        platform::SqlQuery q(db(), QStringLiteral("SELECT * FROM PILOTO WHERE piloto_id=:id"));
        q.Bind(QStringLiteral(":id"), id).Exec();
        if (!q.Next())
            return fila;
        const QSqlRecord r = q.Raw().record();
        for (int i = 0; i < r.count(); ++i) {
            const QString columna = r.fieldName(i).toLower();
            const QVariant v = q.Value(i);
            if (columna == QLatin1String("foto") || columna == QLatin1String("bandera")) {
                // A picture of 20 by 30 pixels is recorded as 20x30, so a lost or exchanged
                // picture shows as a changed value.
                const QSize tamano = manager::CargarFoto(v.toByteArray()).size();
                fila[columna] = QStringLiteral("%1x%2").arg(tamano.width()).arg(tamano.height());
            } else {
                fila[columna] = v;
            }
        }
        return fila;
    }
    QStringList Transponders(int id)
    {
        QStringList l;
        for (const timing::TTransponderExtra &t : manager::uFrmCoche::CargarTransponders(db(), id))
            l << t.codigo + QLatin1Char('=') + t.descripcion + QLatin1Char('/') + QString::number(t.clase);
        return l;
    }
    QStringList Miembros(int equipo)
    {
        // Sorted by member id, not by the order of adding. A NULL transponder reads as empty text,
        // so member 5 without one gives 5= either way.
        QStringList l;
        platform::SqlQuery q(db(), QStringLiteral("SELECT id_miembro, transponder FROM PILOTO_EQUIPO WHERE id_equipo=:e "
                                                  "ORDER BY id_miembro"));
        q.Bind(QStringLiteral(":e"), equipo).Exec();
        while (q.Next())
            l << q.Value(0).toString() + QLatin1Char('=') + q.Value(1).toString();
        return l;
    }
};

// Editing a member in the team editor, then closing it and loading the team again: what the user changed is
// stored, and everything else (his own transponder, frequencies, pictures, transponder list, the team row) is as
// it was.
TEST_F(Equipo, EditingAMemberKeepsWhatTheUserDidNotChange)
{
    Clases({{81, "A"}});
    // Each case changes some fields in the driver dialog and lists the columns that must differ
    // afterwards. Only the transponder reaches two tables: 555 goes to the driver's own row and to
    // the team row, while in the other cases these stay at 11 and 900.
    const struct {
        const char *caso;
        std::function<void(TFrmCoche &)> cambiar;
        std::map<QString, QVariant> cambios;  // columns of PILOTO with their new values
        const char *filaEquipo;               // the team row's transponder afterwards
    } casos[] = {
        {"the nick", [](TFrmCoche &d) { d.ENick->setText(QStringLiteral("Rayito")); },
         {{QStringLiteral("nick"), QStringLiteral("Rayito")}}, "900"},
        {"the frequencies", [](TFrmCoche &d) {
             d.EFrecuencia->setText(QStringLiteral("2450"));
             d.EF2->setText(QStringLiteral("20"));
         },
         {{QStringLiteral("frecuencia"), 2450}, {QStringLiteral("f2"), 20}}, "900"},
        {"the transponder", [](TFrmCoche &d) { d.ETransponder->setCurrentText(QStringLiteral("555")); },
         {{QStringLiteral("transponder"), QStringLiteral("555")}}, "555"},
        {"nothing", [](TFrmCoche &) {}, {}, "900"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Every case starts from the same rows, so no change leaks into the next; the rows that
        // point at drivers go before the drivers.
        platform::SqlExec(db(), QStringLiteral("DELETE FROM PILOTO_EQUIPO"));
        platform::SqlExec(db(), QStringLiteral("DELETE FROM TRANSPONDER_PILOTO"));
        platform::SqlExec(db(), QStringLiteral("DELETE FROM PILOTO"));
        // The team has 900 and Ana has 11 of her own, so a value taken from or written to the
        // wrong place can be told apart.
        const int equipo = Team(QStringLiteral("Equipo"), QStringLiteral("900"));
        Ficha ana;
        ana.Nombre = QStringLiteral("Ana");
        ana.Nick = QStringLiteral("Rayo");
        ana.NombreTTS = QStringLiteral("Ana voz");
        ana.Club = QStringLiteral("Club RC");
        ana.Licencia = QStringLiteral("L-1");
        ana.Abreviado = QStringLiteral("ANA");
        ana.Color = 0x00FF00;
        ana.Ranking = 7;
        ana.IsoPais = QStringLiteral("ES");
        ana.Clase = 81;
        ana.Transponder = QStringLiteral("11");
        ana.Frecuencia = 2400;
        ana.F1 = 1;
        ana.F2 = 2;
        ana.F3 = 3;
        // The two pictures differ in size so that exchanging them would show. They are filled
        // because a QImage made from a size starts with undefined pixels.
        ana.Foto = QImage(20, 30, QImage::Format_RGB888);
        ana.Foto.fill(Qt::darkGreen);
        ana.Bandera = QImage(12, 8, QImage::Format_RGB888);
        ana.Bandera.fill(Qt::red);
        ana.Transponders = {{QStringLiteral("11"), QStringLiteral("mío"), 81}, {QStringLiteral("12"), QString(), 0}};
        registro->GrabarPiloto(ana);
        registro->InsertarMiembro(equipo, ana.Id, QStringLiteral("900"));
        // Taken after both writes and before the editor opens, so the later comparison covers the
        // editing alone.
        const std::map<QString, QVariant> antes = Fila(ana.Id);
        const QStringList lista = Transponders(ana.Id);

        Ficha coche;
        ASSERT_TRUE(coche.Cargar(db(), equipo));
        QString mostrado;
        // Both answers must be queued before EditarEquipo, which returns only when its window has
        // closed. This one serves the team editor, the next one the driver dialog opened from it.
        respuestas.Then([&mostrado](QDialog &d) {
            auto &v = static_cast<manager::TFrmEditaEquipo &>(d);
            // The driver dialog is answered once this answer has returned.
            QTimer::singleShot(0, &v, [&v, &mostrado] {
                // BtnEditar works on the current item. Its click returns once the driver dialog
                // has closed, so column 2, read next, already shows the new transponder, 555 in
                // that case.
                v.LVMiembros->setCurrentItem(v.LVMiembros->topLevelItem(0));
                v.BtnEditar->click();
                mostrado = v.LVMiembros->topLevelItem(0)->text(2);
                v.BtnCerrar->click();
            });
        });
        respuestas.Then([&c](QDialog &d) {
            auto &dialogo = static_cast<TFrmCoche &>(d);
            // Opened from a team, the dialog shows the transponder of the team row, 900, and not
            // the driver's own 11.
            EXPECT_EQ(dialogo.ETransponder->currentText(), QStringLiteral("900"));
            c.cambiar(dialogo);
            dialogo.BtnAceptar->click();
        });
        manager::EditarEquipo(nullptr, *datos, &coche);
        EXPECT_EQ(mostrado, QString::fromLatin1(c.filaEquipo));
        // The list of shown windows goes on growing over the cases, hence the look at its last two
        // names.
        EXPECT_EQ(respuestas.shown.mid(respuestas.shown.size() - 2),
                  (QStringList{QStringLiteral("FrmEditaEquipo"), QStringLiteral("FrmCoche")}));
        EXPECT_TRUE(prompt.shown.isEmpty());

        // The expected row is the old one with the case's columns replaced. Comparing the whole
        // row makes the test fail on a loss the case never mentions, such as a blanked licence.
        std::map<QString, QVariant> esperado = antes;
        for (const auto &[columna, valor] : c.cambios)
            esperado[columna] = valor;
        EXPECT_EQ(Fila(ana.Id), esperado);
        // Even after 555 is chosen the driver's list still holds 11 and 12: the new transponder is
        // not added to it.
        EXPECT_EQ(Transponders(ana.Id), lista);
        EXPECT_EQ(Miembros(equipo), QStringList{QString::number(ana.Id) + QLatin1Char('=') + QString::fromLatin1(c.filaEquipo)});
        Ficha otraVez;
        ASSERT_TRUE(otraVez.Cargar(db(), equipo));
        ASSERT_EQ(otraVez.Miembros.size(), 1u);
        EXPECT_EQ(otraVez.Miembros[0]->Transponder, QString::fromLatin1(c.filaEquipo));
        EXPECT_EQ(otraVez.Miembros[0]->Foto.size(), QSize(20, 30));
        EXPECT_EQ(otraVez.Miembros[0]->Bandera.size(), QSize(12, 8));
    }
}

TEST_F(Equipo, PickingAListedMemberOrATeamAddsAndWritesNothing)
{
    const int equipo = Team(QStringLiteral("Equipo"), QStringLiteral("900"));
    const int otro = Team(QStringLiteral("Otro equipo"));
    Ficha ana;
    ana.Nombre = QStringLiteral("Ana");
    ana.Transponder = QStringLiteral("11");
    registro->GrabarPiloto(ana);
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), equipo));
    TEquipoRegistro e(*registro, &coche, nullptr);
    // Ana comes in with her own 11, not with the team's 900, as the row checked below shows.
    EXPECT_TRUE(e.NuevoMiembro(ana.Id));
    // Each of these picks must leave both the loaded list and the table alone. An id of 0 is what
    // a cancelled pick window returns.
    const struct {
        const char *caso;
        int id;
    } casos[] = {{"listed already", ana.Id}, {"a team", otro}, {"the team itself", equipo}, {"cancelled pick", 0}, {"no such driver", 9999}};
    for (const auto &c : casos) {
        EXPECT_FALSE(e.NuevoMiembro(c.id)) << c.caso;
        EXPECT_EQ(coche.Miembros.size(), 1u) << c.caso;
        EXPECT_EQ(Miembros(equipo), QStringList{QString::number(ana.Id) + QStringLiteral("=11")}) << c.caso;
    }
}

TEST_F(Equipo, TheSameTransponderForAllWithAnEmptyTeamTransponderClearsEveryMember)
{
    const int equipo = Team(QStringLiteral("Equipo"));
    const int ana = Nuevo(QStringLiteral("Ana"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    registro->InsertarMiembro(equipo, ana, QStringLiteral("11"));
    registro->InsertarMiembro(equipo, bea, QStringLiteral("22"));
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), equipo));
    ASSERT_EQ(coche.Miembros.size(), 2u);
    TEquipoRegistro e(*registro, &coche, nullptr);
    // The team's transponder goes to every member even when it is empty: 11 and 22 both become
    // empty, in the table and in the loaded list.
    e.UsarMismoTransponder();
    EXPECT_EQ(Miembros(equipo), (QStringList{QString::number(ana) + QLatin1Char('='), QString::number(bea) + QLatin1Char('=')}));
    for (const auto &m : coche.Miembros)
        EXPECT_TRUE(m->Transponder.isEmpty());
    // The members' own transponders stay as they were.
    EXPECT_EQ(Filas(QStringLiteral("PILOTO"), QStringLiteral("transponder<>''")), 0);

    // The argument is a position in the loaded list, not a driver's id: 0 is Ana, so Bea is left.
    e.BorrarMiembro(0);
    EXPECT_EQ(Miembros(equipo), QStringList{QString::number(bea) + QLatin1Char('=')});
    EXPECT_EQ(coche.Miembros.size(), 1u);
}

TEST_F(Equipo, TeamsThatHoldEachOtherLoadAndTheEditorShowsThem)
{
    const int a = Team(QStringLiteral("A"));
    const int b = Team(QStringLiteral("B"));
    // A holds B and B holds A, so a loader that followed members without a stop would never
    // finish. Loading A gives A, B, A and then nothing.
    registro->InsertarMiembro(a, b, QStringLiteral("1"));
    registro->InsertarMiembro(b, a, QStringLiteral("2"));
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), a));
    // B holds A again, and that A stops there.
    ASSERT_EQ(coche.Miembros.size(), 1u);
    EXPECT_EQ(coche.Miembros[0]->Nombre, QStringLiteral("B"));
    ASSERT_EQ(coche.Miembros[0]->Miembros.size(), 1u);
    EXPECT_EQ(coche.Miembros[0]->Miembros[0]->Id, a);
    EXPECT_TRUE(coche.Miembros[0]->Miembros[0]->Miembros.empty());

    const int ana = Nuevo(QStringLiteral("Ana"));
    respuestas.Then([&](QDialog &d) {
        auto &v = static_cast<manager::TFrmEditaEquipo &>(d);
        EXPECT_EQ(v.LVMiembros->topLevelItemCount(), 1);
        EXPECT_EQ(v.LVMiembros->topLevelItem(0)->text(0), QString::number(b));
        EXPECT_EQ(v.LVMiembros->topLevelItem(0)->text(1), QStringLiteral("B"));
        EXPECT_FALSE(v.BtnUseTeamTransponder->isHidden());
        // The pick window is answered once this answer has returned.
        QTimer::singleShot(0, &v, [&v] {
            // The click comes back after the pick window has closed, so the new member is already
            // listed beside B.
            v.BtnAgregar->click();
            EXPECT_EQ(v.LVMiembros->topLevelItemCount(), 2);
            v.BtnCerrar->click();
        });
    });
    respuestas.Then([ana](QDialog &d) {
        auto &w = static_cast<manager::TFrmPilotos &>(d);
        ASSERT_TRUE(w.SeleccionarId(ana));
        w.BtnInscribir->click();
    });
    manager::EditarEquipo(nullptr, *datos, &coche);
    EXPECT_EQ(respuestas.shown, (QStringList{QStringLiteral("FrmEditaEquipo"), QStringLiteral("FrmPilotos")}));
    EXPECT_EQ(Miembros(a), (QStringList{QString::number(b) + QStringLiteral("=1"), QString::number(ana) + QLatin1Char('=')}));
}

// The listen button of the dialog that edits a team member speaks his speech name through the program's speech
// settings, as the program's own driver dialog does; with no speech settings it is disabled.
TEST_F(Equipo, TheListenButtonOfAMembersDialogSpeaksThroughTheSpeechSettings)
{
    soundtest::RegistroAudio audio;
    manager::TOpcionesSAPI5 o;
    o.carpetaAjustes = folder.ProgramFolder();
    o.gestor = true;
    auto sintetizador = std::make_unique<soundtest::SintetizadorFalso>();
    // Taken before the pointer is moved away: the move changes the owner, not the object's
    // address, so the spoken texts can still be read.
    soundtest::SintetizadorFalso &dicho = *sintetizador;
    o.sintetizador = std::move(sintetizador);
    o.dispositivo = std::make_unique<soundtest::DispositivoFalso>(audio);
    auto voz = std::make_unique<manager::TFrmSAPI5>(nullptr, std::move(o));
    manager::FrmSAPI5 = voz.get();

    const int equipo = Team(QStringLiteral("Equipo"));
    const int ana = Nuevo(QStringLiteral("Ana"));
    registro->InsertarMiembro(equipo, ana, QString());
    for (bool conVoz : {true, false}) {
        SCOPED_TRACE(conVoz ? "speech settings" : "none");
        if (!conVoz)
            voz.reset();
        Ficha coche;
        ASSERT_TRUE(coche.Cargar(db(), equipo));
        respuestas.Then([](QDialog &d) {
            auto &v = static_cast<manager::TFrmEditaEquipo &>(d);
            // The driver dialog is answered once this answer has returned.
            QTimer::singleShot(0, &v, [&v] {
                v.LVMiembros->setCurrentItem(v.LVMiembros->topLevelItem(0));
                v.BtnEditar->click();
                v.BtnCerrar->click();
            });
        });
        // Starts at the opposite of the expected value, so a dialog that never opened fails the
        // check below.
        bool activo = !conVoz;
        respuestas.Then([&activo](QDialog &d) {
            auto &dialogo = static_cast<TFrmCoche &>(d);
            activo = dialogo.btnEscuchaNombre->isEnabled();
            dialogo.ENombreTTS->setText(QStringLiteral("Anita"));
            // Clicking a disabled Qt button does nothing, so the same steps serve both rounds. The
            // spoken text is the one in the field, not a stored one, since the dialog is cancelled
            // afterwards.
            dialogo.btnEscuchaNombre->click();
            dialogo.BtnCancelar->click();
        });
        manager::EditarEquipo(nullptr, *datos, &coche);
        EXPECT_EQ(activo, conVoz);
        // Read only in the first round: the synthesiser was handed to the settings window, which
        // no longer exists in the second.
        if (conVoz) {
            EXPECT_EQ(dicho.textos, QStringList{QStringLiteral("Anita")});
        }
    }
}

}  // namespace
