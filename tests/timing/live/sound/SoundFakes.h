/*
 * Lets sound tests run without hardware. The fake device and its channels write to one
 * RegistroAudio held by reference, so creations, plays and stops land in a single ordered list;
 * that record must outlive them. No sound ends by itself: a test calls Terminar to play the part
 * of the hardware. The fake engine keeps its own record and answers with a constant buffer.
 */
#pragma once

// A sound device and a speech engine that only remember what they were asked.

#include "AudioOutput.h"
#include "Synthesizer.h"

#include <QStringList>
#include <memory>
#include <stdexcept>

namespace soundtest {

struct RegistroAudio {
    QStringList eventos;  // "crear <Hz>", "play <id>", "stop <id>"
    QList<double> ganancias;
    int creados = 0;
};

class CanalFalso : public timing::ICanalAudio {
public:
    CanalFalso(RegistroAudio &r, int id) : r_(r), id_(id) {}
    void Reproducir() override
    {
        r_.eventos << QStringLiteral("play %1").arg(id_);
        sonando_ = true;
    }
    void Detener() override
    {
        // Only a sounding channel records a stop, so an entry proves that something was really
        // cut.
        if (sonando_)
            r_.eventos << QStringLiteral("stop %1").arg(id_);
        sonando_ = false;
    }
    void AsignarGanancia(double g) override { r_.ganancias << g; }
    bool Sonando() const override { return sonando_; }
    // The device reaches the end of the sound.
    void Terminar()
    {
        // Cleared before the callback, which therefore sees a silent channel and may start it
        // again.
        sonando_ = false;
        if (AlTerminar)
            AlTerminar();
    }

private:
    RegistroAudio &r_;
    int id_;
    bool sonando_ = false;
};

class DispositivoFalso : public timing::IDispositivoAudio {
public:
    explicit DispositivoFalso(RegistroAudio &r) : r_(r) {}
    std::unique_ptr<timing::ICanalAudio> Crear(const timing::SonidoWav &s) override
    {
        // Thrown before the count rises, so a failed creation leaves no trace in the record.
        if (sinDispositivo)
            throw std::runtime_error("no audio output device");
        const int id = ++r_.creados;
        r_.eventos << QStringLiteral("crear %1 %2").arg(id).arg(s.formato.muestrasPorSegundo);
        auto canal = std::make_unique<CanalFalso>(r_, id);
        // The caller owns the channel; this pointer dangles once the channel is destroyed.
        ultimo = canal.get();
        return canal;
    }
    bool sinDispositivo = false;
    CanalFalso *ultimo = nullptr;

private:
    RegistroAudio &r_;
};

class SintetizadorFalso : public timing::ISintetizador {
public:
    QStringList Voces() override
    {
        ++vocesPedidas;
        return {QStringLiteral("spanish"), QStringLiteral("english")};
    }
    bool SeleccionarVoz(const QString &n) override
    {
        voz = n;
        return true;
    }
    void AsignarPalabrasMinuto(int p) override { palabras = p; }
    void AsignarVolumen(int v) override { volumen = v; }
    std::uint32_t Renderizar(const QString &texto, QByteArray &muestras) override
    {
        if (falla)
            throw std::runtime_error("engine failed");
        textos << texto;
        // 2205 samples of two bytes at 22050 Hz last a tenth of a second.
        muestras = QByteArray(2205 * 2, '\x01');
        return 22050;
    }
    QStringList textos;
    QString voz;
    int palabras = 0, volumen = -1;
    int vocesPedidas = 0;
    bool falla = false;
};

}  // namespace soundtest
