#pragma once

// A camera for the capture window's tests: one device with two formats, whose still pictures are plain colours.

#include "uFrmCapturaFoto.h"

#include <QWidget>

namespace testsupport {

class CamaraFalsa : public manager::TDispositivosCaptura {
public:
    struct Estado {
        bool hayCamara = true;
        bool rechaza = false;
        QString iniciada;  // the device whose preview runs
        int formato = -1;
        int fotos = 0;
    };
    explicit CamaraFalsa(Estado &estado) : estado_(estado) {}

    QList<manager::TDispositivoCaptura> Dispositivos() const override
    {
        if (!estado_.hayCamara)
            return {};
        return {{QStringLiteral("cam0"), QStringLiteral("Webcam"), {QStringLiteral("640x480"), QStringLiteral("1280x720")}, 0}};
    }
    void Iniciar(const QString &id, int formato, QWidget *) override
    {
        estado_.iniciada = id;
        estado_.formato = formato < 0 ? 0 : formato;
    }
    void Detener() override { estado_.iniciada.clear(); }
    bool Activo() const override { return !estado_.iniciada.isEmpty(); }
    int FormatoActivo() const override { return Activo() ? estado_.formato : -1; }
    bool Capturar() override
    {
        if (estado_.rechaza || !Activo())
            return false;
        QImage frame(estado_.formato == 1 ? 1280 : 640, estado_.formato == 1 ? 720 : 480, QImage::Format_RGB888);
        frame.fill(QColor::fromHsv((++estado_.fotos * 40) % 360, 200, 200));
        if (FotoTomada)
            FotoTomada(frame);
        return true;
    }
    QWidget *CrearVista(QWidget *padre) override { return new QWidget(padre); }

private:
    Estado &estado_;
};

// A plain picture of that size and colour saved as a PNG file in the folder; its path.
inline QString FicheroImagen(const QString &carpeta, int ancho, int alto, const QColor &color)
{
    QImage imagen(ancho, alto, QImage::Format_RGB888);
    imagen.fill(color);
    const QString fichero = carpeta + QStringLiteral("/foto.png");
    return imagen.save(fichero) ? fichero : QString();
}

}  // namespace testsupport
