// What a driver save writes: what the user changed, and nothing else of what the driver's rows hold. Each save and
// load is a database closed and opened again, as the next start of the program meets it.
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"

#include "DriverRecords.h"
#include "ModalAnswer.h"
#include "StoredPictures.h"
#include "RaceSettings.h"
#include "uClases.h"
#include "uCoche.h"
#include "uFrmCoche.h"
#include "uFrmTransponder.h"
#include "uTransponders.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>
#include <QTreeWidget>

using namespace timing;
using racedatatest::SchemaDatabase;

namespace {

using testsupport::PictureFile;

class DriverSaves : public ::testing::Test {
protected:
    DriverSaves()
    {
        db_.Exec(QStringLiteral("INSERT INTO CLASE (clase_id, nombre, orden) VALUES (4, 'Touring', 2), (5, 'GT', 1)"));
        Clases.Cargar(db_.db());
    }
    ~DriverSaves() override
    {
        Clases.Cargar(QSqlDatabase());
        ModoNombreLocucion = 0;
    }

    void Reabrir()
    {
        QSqlDatabase db = db_.db();
        db.close();
        ASSERT_TRUE(db.open());
    }
    QVariant Valor(const QString &sql, const platform::SqlBindings &b = {}) const
    {
        return platform::SqlScalar(db_.db(), sql, b);
    }
    // Every column of the rows a query gives.
    QList<QVariantList> Filas(const QString &sql) const
    {
        platform::SqlQuery q(db_.db(), sql);
        q.Exec();
        QList<QVariantList> filas;
        while (q.Next()) {
            QVariantList fila;
            for (int i = 0; i < q.Raw().record().count(); ++i)
                fila << q.Value(i);
            filas << fila;
        }
        return filas;
    }
    // The rows of a query are as they were, column by column.
    void MismasFilas(const QString &sql, const QList<QVariantList> &antes) const
    {
        platform::SqlQuery q(db_.db(), sql);
        q.Exec();
        const QList<QVariantList> ahora = Filas(sql);
        ASSERT_EQ(ahora.size(), antes.size()) << sql.toStdString();
        for (qsizetype f = 0; f < ahora.size(); ++f)
            for (qsizetype i = 0; i < ahora[f].size(); ++i)
                EXPECT_EQ(ahora[f][i], antes[f][i]) << sql.toStdString() << ", row " << f << ", column "
                                                    << q.Raw().record().fieldName(int(i)).toStdString();
    }
    QByteArray Imagen(int id, const char *columna) const
    {
        return Valor(QStringLiteral("SELECT ") + QLatin1String(columna) + QStringLiteral(" FROM PILOTO WHERE piloto_id=:id"),
                     {{QStringLiteral(":id"), id}})
            .toByteArray();
    }
    // The user opens the car dialog, changes what `cambiar` changes and presses OK; the driver is stored.
    void Editar(TCoche &c, const std::function<void(TFrmCoche &)> &cambiar = {})
    {
        TFrmCoche d;
        d.Preparar(c, true, false);
        if (cambiar)
            cambiar(d);
        d.GuardarDatos(c);
        pilotos_.GuardarPiloto(c);
    }
    static void ElegirClase(TFrmCoche &d, int clase)
    {
        const int i = d.CBClase->findData(clase);
        d.CBClase->setCurrentIndex(i);
        emit d.CBClase->activated(i);
    }

    SchemaDatabase db_;
    DriverRecords pilotos_{db_.connectionName()};
};

}  // namespace

// A save writes a picture only when it changed: a stored JPEG is not encoded again (each encoding loses a little),
// and a stored picture that is no JPEG or is damaged is not lost because the program did not read it as one.
TEST_F(DriverSaves, ASaveKeepsTheStoredBytesOfAPictureItDidNotChange)
{
    for (const testsupport::StoredPictureCase &c : testsupport::StoredPictureCases(true)) {
        SCOPED_TRACE(c.name);
        const int id = int(platform::SqlInsert(db_.db(), QStringLiteral("INSERT INTO PILOTO (nombre, foto, bandera) VALUES ('Ana', :f, :f)"),
                                               {{QStringLiteral(":f"), c.stored}}));
        Reabrir();
        TCoche ana;
        pilotos_.CargarPiloto(ana, id);
        ASSERT_EQ(ana.IdPiloto, id);
        ana.SetNick(QStringLiteral("Rayo"));
        if (c.edit != testsupport::PictureEdit::None)
            ana.Foto = ana.Bandera = testsupport::EditedPicture(c);
        pilotos_.GuardarPiloto(ana);
        Reabrir();
        EXPECT_EQ(Valor(QStringLiteral("SELECT nick FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), id}}),
                  QStringLiteral("Rayo"));
        for (const char *columna : {"foto", "bandera"}) {
            testsupport::ExpectPictureLeft(Imagen(id, columna), c, columna);
            // No picture is a null column.
            if (c.left == testsupport::PictureLeft::None) {
                EXPECT_TRUE(Valor(QStringLiteral("SELECT ") + QLatin1String(columna) +
                                  QStringLiteral(" FROM PILOTO WHERE piloto_id=:id"),
                                  {{QStringLiteral(":id"), id}})
                                .isNull())
                    << columna;
            }
        }

        // Loaded and saved again, a picture written once keeps its bytes; so does one the same car saves again.
        const QByteArray escrita = Imagen(id, "foto");
        TCoche otraVez;
        pilotos_.CargarPiloto(otraVez, id);
        otraVez.SetNick(QStringLiteral("Trueno"));
        pilotos_.GuardarPiloto(otraVez);
        pilotos_.GuardarPiloto(ana);
        Reabrir();
        EXPECT_EQ(Imagen(id, "foto"), escrita);
    }
}

// A driver's class is "no class" when it is 0 or -1: both load as no class, and a save keeps what the row holds
// (also a class the list lacks) unless the user chose a class.
TEST_F(DriverSaves, ADriversNoClassStaysAsStoredUnlessAClassIsChosen)
{
    const struct {
        int guardada;
        int elegida;  // -2: none chosen
        int cargada, queda;
    } casos[] = {
        {-1, -2, 0, -1}, {0, -2, 0, 0}, {99, -2, 0, 99}, {4, -2, 4, 4},
        {-1, 5, 0, 5},   {4, 0, 4, 0},  {-1, 0, 0, -1},  {99, 4, 0, 4},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.guardada << " chosen " << c.elegida);
        const int id = int(platform::SqlInsert(db_.db(), QStringLiteral("INSERT INTO PILOTO (nombre, clase) VALUES ('Ana', :c)"),
                                               {{QStringLiteral(":c"), c.guardada}}));
        Reabrir();
        TCoche ana;
        pilotos_.CargarPiloto(ana, id);
        EXPECT_EQ(ana.Clase, c.cargada);
        Editar(ana, [&](TFrmCoche &d) {
            EXPECT_EQ(d.CBClase->currentIndex(), d.CBClase->findData(c.cargada)) << "no class shows as the empty entry";
            d.ENick->setText(QStringLiteral("Rayo"));
            if (c.elegida != -2)
                ElegirClase(d, c.elegida);
        });
        Reabrir();
        EXPECT_EQ(Valor(QStringLiteral("SELECT clase FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), id}}).toInt(),
                  c.queda);
        EXPECT_EQ(Valor(QStringLiteral("SELECT nick FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), id}}),
                  QStringLiteral("Rayo"));
    }
}

// The transponder list keeps each transponder's class as stored (no class as -1, a class the list lacks) unless a
// class is chosen for it; a new one without a class has 0. A transponder of class -1 put in the car's box leaves
// the car without a class and the driver's row as it is.
TEST_F(DriverSaves, ATransponderListKeepsItsClassesUnlessAClassIsChosen)
{
    db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder, clase) VALUES (1, 'Ana', '10', 0)"));
    db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES "
                            "(1, '11', 'a', -1), (1, '12', 'b', 0), (1, '13', 'c', 99), (1, '14', 'd', 4)"));
    Reabrir();
    TCoche ana;
    pilotos_.CargarPiloto(ana, 1);
    testsupport::ModalAnswer respuestas;
    respuestas.Then([](QDialog &d) {
        // Each row's properties are opened and accepted (the second one takes the class GT), one is added. Once
        // this answer returned, so that the dialogs it opens are answered in turn.
        QTimer::singleShot(0, &d, [&d] {
            auto &lista = static_cast<TFrmTransponders &>(d);
            for (int i = 0; i < lista.LVTransponders->topLevelItemCount(); ++i) {
                lista.LVTransponders->setCurrentItem(lista.LVTransponders->topLevelItem(i));
                lista.BtnPropiedadesClick();
            }
            lista.BtnNuevoClick();
            lista.TntSpeedButton4->click();
        });
    });
    for (int i = 0; i < 4; ++i)
        respuestas.Then([i](QDialog &d) {
            auto &t = static_cast<TFrmTransponder &>(d);
            if (i == 1) {
                t.CBClase->setCurrentIndex(t.CBClase->findData(5));
            } else if (i == 0) {
                EXPECT_EQ(t.CBClase->currentIndex(), t.CBClase->findData(0)) << "-1 shows as no class";
            }
            t.BtnAceptar->click();
        });
    respuestas.Then([](QDialog &d) {
        auto &t = static_cast<TFrmTransponder &>(d);
        t.ETransponder->setText(QStringLiteral("15"));
        t.BtnAceptar->click();
    });
    Editar(ana, [](TFrmCoche &d) {
        d.BtnTranspondersClick();
        d.ETransponder->setCurrentText(QStringLiteral("11"));
    });
    EXPECT_EQ(respuestas.shown, (QStringList{QStringLiteral("FrmTransponders"), QStringLiteral("FrmTransponder"),
                                             QStringLiteral("FrmTransponder"), QStringLiteral("FrmTransponder"),
                                             QStringLiteral("FrmTransponder"), QStringLiteral("FrmTransponder")}));
    EXPECT_EQ(ana.Clase, 0);
    EXPECT_EQ(ana.NombreClase, TextoNoRegistrada());
    Reabrir();
    EXPECT_EQ(Filas(QStringLiteral("SELECT transponder, clase FROM TRANSPONDER_PILOTO WHERE piloto_id=1 ORDER BY 1")),
              (QList<QVariantList>{{QStringLiteral("11"), -1},
                                   {QStringLiteral("12"), 5},
                                   {QStringLiteral("13"), 99},
                                   {QStringLiteral("14"), 4},
                                   {QStringLiteral("15"), 0}}));
    EXPECT_EQ(Filas(QStringLiteral("SELECT transponder, clase FROM PILOTO WHERE piloto_id=1")),
              (QList<QVariantList>{{QStringLiteral("11"), 0}}));
}

// A registration's class is written back only when it changed: -1 stays -1 while the car has no class.
TEST_F(DriverSaves, ARegistrationKeepsItsNoClassUnlessAClassIsChosen)
{
    db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES (1, 'Ana')"));
    const struct {
        int guardada, elegida, queda;  // elegida -2: none
    } casos[] = {{-1, -2, -1}, {0, -2, 0}, {-1, 4, 4}, {4, 0, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(testing::Message() << c.guardada << " chosen " << c.elegida);
        const int id = int(platform::SqlInsert(db_.db(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, "
                                                                        "transponder_alias, clase) VALUES (9, 1, '30', 'A', :c)"),
                                               {{QStringLiteral(":c"), c.guardada}}));
        Reabrir();
        TCoche ana;
        pilotos_.CargarPilotoInscripcion(ana, id);
        ASSERT_EQ(ana.IdInscripcion, id);
        EXPECT_GE(ana.Clase, 0);
        ana.TransponderAlias = QStringLiteral("B");
        if (c.elegida != -2)
            pilotos_.AsignarClase(ana, c.elegida);
        pilotos_.UpdateTxRegistration_CM(&ana);
        Reabrir();
        EXPECT_EQ(Filas(QStringLiteral("SELECT transponder, transponder_alias, clase FROM INSCRIPCION_PRUEBA WHERE "
                                       "inscripcion_id=%1")
                            .arg(id)),
                  (QList<QVariantList>{{QStringLiteral("30"), QStringLiteral("B"), c.queda}}));
    }
}

// A driver opened in the car dialog and accepted untouched is stored as his rows hold him, however the car was
// loaded: a name or licence longer than the boxes take, a speech name left empty while the race speaks car numbers,
// a colour written as a number, a second frequency of its own, no class as -1, a PNG photo, a damaged flag, the
// transponder and frequency of a registration, the team's transponder of a member, the transponder he was found by.
TEST_F(DriverSaves, AnUntouchedDriverIsStoredAsHisRowsHoldHim)
{
    const QString nombre = QStringLiteral("Ana María de los Ángeles Ruiz-Salmerón de la Fuente y Castellanos ");
    platform::SqlExec(db_.db(),
                      QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, nick, club, licencia, nombre_tts, color, "
                                     "shortname, frecuencia, f1, activo, clase, transponder, objetivo_vuelta, "
                                     "tiempo_entreno, foto, bandera, es_equipo, mejortiempo, fechamejortiempo) VALUES "
                                     "(1, :nombre, 'Rayo', 'Club A', 'LIC-2024-000123456789-ABCDEFG', NULL, '255', "
                                     "NULL, 2400, 27, NULL, -1, '1001', 65250, 300, :foto, :bandera, 0, 21500, "
                                     "'2024-05-01 10:00:00')"),
                      {{QStringLiteral(":nombre"), nombre},
                       {QStringLiteral(":foto"), PictureFile("png")},
                       {QStringLiteral(":bandera"), testsupport::DamagedPicture()}});
    db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES "
                            "(1, '2001', 'spare', -1), (1, '2002', 'old', 99)"));
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, transponder, "
                            "frecuencia, transponder_alias, clase, dorsal) VALUES (50, 9, 1, ' 3001 ', 35, ' A7 ', -1, 7)"));
    db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, es_equipo) VALUES (2, 'Equipo', 1)"));
    db_.Exec(QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) VALUES (2, 1, '4001')"));
    const QString piloto = QStringLiteral("SELECT * FROM PILOTO WHERE piloto_id=1");
    const QString transponders = QStringLiteral("SELECT * FROM TRANSPONDER_PILOTO ORDER BY transponder");
    const QString inscripcion = QStringLiteral("SELECT * FROM INSCRIPCION_PRUEBA");
    const QList<QVariantList> fila = Filas(piloto), extras = Filas(transponders), registro = Filas(inscripcion);
    // Cars are called by their number.
    ModoNombreLocucion = 1;

    enum class Carga { PorId, PorInscripcion, PorTransponder, ComoMiembro };
    for (const Carga carga : {Carga::PorId, Carga::PorInscripcion, Carga::PorTransponder, Carga::ComoMiembro}) {
        SCOPED_TRACE(int(carga));
        Reabrir();
        TCoche c, equipo;
        c.Numero = equipo.Numero = 5;
        TCoche *editado = &c;
        TListaCoches lista{&c};
        switch (carga) {
        case Carga::PorId:
            pilotos_.CargarPiloto(c, 1);
            break;
        case Carga::PorInscripcion:
            pilotos_.CargarPilotoInscripcion(c, 50);
            EXPECT_EQ(c.Transponder, QStringLiteral("3001"));
            break;
        case Carga::PorTransponder:
            pilotos_.BuscarPilotoTransponder(lista, c, QStringLiteral("2001"));
            break;
        case Carga::ComoMiembro:
            pilotos_.CargarPiloto(equipo, 2);
            ASSERT_EQ(equipo.Miembros.size(), 1);
            editado = equipo.Miembros[0];
            EXPECT_EQ(editado->Transponder, QStringLiteral("4001"));
            break;
        }
        lista.clear();
        ASSERT_EQ(editado->IdPiloto, 1);
        EXPECT_EQ(editado->Clase, 0);
        EXPECT_EQ(editado->NombrePiloto.trimmed(), nombre.trimmed());
        Editar(*editado, [](TFrmCoche &d) {
            EXPECT_TRUE(d.ENombreTTS->text().startsWith(QStringLiteral("Coche "))) << d.ENombreTTS->text().toStdString();
            EXPECT_EQ(d.Elicencia->text(), QStringLiteral("LIC-2024-000123456789-ABCDEFG"));
        });
        pilotos_.UpdateTxRegistration_CM(editado);
        Reabrir();
        MismasFilas(piloto, fila);
        MismasFilas(transponders, extras);
        MismasFilas(inscripcion, registro);
    }
}

// What the user changes in the dialog is stored, and only that.
TEST_F(DriverSaves, WhatTheUserChangesIsStored)
{
    const QString nombre = QStringLiteral("Ana María de los Ángeles Ruiz-Salmerón de la Fuente y Castellanos");
    platform::SqlExec(db_.db(),
                      QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, nick, licencia, nombre_tts, color, "
                                     "frecuencia, f1, clase, transponder, foto) VALUES "
                                     "(1, :nombre, 'Rayo', 'LIC-1', 'Ana', '255', 2400, 27, -1, '1001', :foto)"),
                      {{QStringLiteral(":nombre"), nombre}, {QStringLiteral(":foto"), PictureFile("png")}});
    Reabrir();
    TCoche c;
    pilotos_.CargarPiloto(c, 1);
    Editar(c, [](TFrmCoche &d) {
        d.ENick->setText(QStringLiteral("Trueno "));
        d.Elicencia->setText(QStringLiteral("LIC-2"));
        d.ENombreTTS->setText(QStringLiteral("Anita"));
        d.EFrecuencia->setText(QStringLiteral("2450"));
        d.ETransponder->setCurrentText(QStringLiteral("1009"));
        ElegirClase(d, 5);
        d.CapturarFoto = [] {
            QImage foto(50, 40, QImage::Format_RGB888);
            foto.fill(Qt::green);
            return foto;
        };
        d.TomarFoto(false);
    });
    Reabrir();
    EXPECT_EQ(Filas(QStringLiteral("SELECT nombre, nick, licencia, nombre_tts, color, frecuencia, f1, clase, "
                                   "transponder FROM PILOTO WHERE piloto_id=1")),
              (QList<QVariantList>{{nombre, QStringLiteral("Trueno"), QStringLiteral("LIC-2"), QStringLiteral("Anita"),
                                    QStringLiteral("255"), 2450, 2450, 5, QStringLiteral("1009")}}));
    EXPECT_EQ(QImage::fromData(Imagen(1, "foto"), "JPG").size(), QSize(50, 40));
}
