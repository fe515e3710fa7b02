#pragma once

#include "ModalAnswer.h"
#include "ModeloCarreraTestSupport.h"
#include "RegistroPilotos.h"
#include "ScriptedPrompt.h"

#include <QBuffer>
#include <QImage>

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
    // Closes the database and opens it again, as the next start of the program does. Whatever holds the data
    // module goes first.
    void Reabrir()
    {
        registro.reset();
        datos.reset();
        datos = folder.Open();
        ASSERT_TRUE(datos->Abierta());
        registro = std::make_unique<manager::TRegistroPilotos>(*datos);
    }
    // A picture file's bytes: a gradient, so that encoding it again gives other bytes.
    static QByteArray FicheroImagen(const char *formato, int calidad = -1, QSize tamano = {40, 30})
    {
        QImage imagen(tamano, QImage::Format_RGB888);
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                imagen.setPixelColor(x, y, QColor(x * 6 % 256, y * 8 % 256, (x * y) % 256));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, formato, calidad);
        return bytes;
    }
    // The bytes of a picture column of a driver's row.
    QByteArray Imagen(int id, const char *columna)
    {
        return platform::SqlScalar(db(), QStringLiteral("SELECT ") + QString::fromLatin1(columna) +
                                             QStringLiteral(" FROM PILOTO WHERE piloto_id=:id"),
                                   {{QStringLiteral(":id"), id}})
            .toByteArray();
    }

    std::unique_ptr<manager::TRegistroPilotos> registro;
    ScriptedPrompt prompt;
    ModalAnswer respuestas;
};

}  // namespace testsupport
