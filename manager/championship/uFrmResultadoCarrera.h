#pragma once

// One entry's result in a run, shown for correction: laps, times, best lap and the sector.

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace manager {

class TResultadoCarrera;

class TFrmResultadoCarrera : public QDialog {
    Q_OBJECT
public:
    explicit TFrmResultadoCarrera(QWidget *parent = nullptr);

    // Null results are ignored by both.
    void MostrarResultado(const TResultadoCarrera *resultado);
    // A count that is no number keeps its value; a time that cannot be read shows "Error en formato de tiempo"
    // and becomes 0. A time the user left as shown keeps its exact value.
    void LeerResultado(TResultadoCarrera *resultado) const;

    // "mm:ss.zzz" (or with a comma, as older texts have it) with minutes and seconds below 60, in days; none when
    // it is no such time.
    static std::optional<double> LeerTiempoTotal(const QString &texto);
    // "ss.zzz" (or "ss,zzz") with seconds below 60, in days.
    static std::optional<double> LeerSegundos(const QString &texto);
    // The texts the fields show, with a point as every list: total "mm:ss.zzz", the others "ss.zzz".
    static QString TextoTiempoTotal(double dias);
    static QString TextoSegundos(double dias);

    QLineEdit *EInscripcion = nullptr, *EPiloto = nullptr, *EGrupo = nullptr, *ESerie = nullptr;
    QLineEdit *EVueltas = nullptr, *EMejorVuelta = nullptr;
    QLineEdit *ETiempoTotal = nullptr, *ETiempoMedio = nullptr, *EMejorTiempo = nullptr, *EDesviacionStd = nullptr;
    QLineEdit *ETramo = nullptr;
    QLabel *LTramo = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

private:
    struct Mostrado {
        QString total, medio, mejor, desviacion;
    };
    Mostrado mostrado_;
};

}  // namespace manager
