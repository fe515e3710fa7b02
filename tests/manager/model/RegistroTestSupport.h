#pragma once

#include "ModalAnswer.h"
#include "ModeloCarreraTestSupport.h"
#include "RegistroPilotos.h"
#include "ScriptedPrompt.h"

namespace testsupport {

// A manager database with the register's writer, scripted message boxes and answers to the program's dialogs.
class Registro : public ModeloCarrera {
protected:
    int Nuevo(const QString &nombre, const QString &licencia = {}, int clase = 0,
              const QList<timing::TTransponderExtra> &transponders = {}, bool activo = true)
    {
        manager::uFrmCoche::TCoche c;
        c.Nombre = nombre;
        c.Activo = activo;
        c.Licencia = licencia;
        c.Clase = clase;
        c.Transponders = transponders;
        registro->GrabarPiloto(c);
        return c.Id;
    }
    void Clases(std::initializer_list<std::pair<int, const char *>> clases)
    {
        for (const auto &[id, nombre] : clases)
            platform::SqlExec(db(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (:i, :n)"),
                              {{QStringLiteral(":i"), id}, {QStringLiteral(":n"), QString::fromUtf8(nombre)}});
    }
    qint64 Filas(const QString &tabla, const QString &condicion = QStringLiteral("1=1"), const platform::SqlBindings &b = {})
    {
        return Count(QStringLiteral("SELECT COUNT(*) FROM ") + tabla + QStringLiteral(" WHERE ") + condicion, b);
    }

    void SetUp() override
    {
        ModeloCarrera::SetUp();
        registro = std::make_unique<manager::TRegistroPilotos>(*datos);
    }

    std::unique_ptr<manager::TRegistroPilotos> registro;
    ScriptedPrompt prompt;
    ModalAnswer respuestas;
};

}  // namespace testsupport
