#pragma once

// The print options of the drivers' sheets: the current heat or all, which run, the order, how drivers are
// numbered, the first race number, frequencies and TOP 10, and paper, labels or an HTML page.

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace manager {

class TPrueba;

// What the dialog hands back.
struct TAjustesImpresion {
    bool ImprimirTodo = false;
    int Salida = 0;          // 0 paper, 1 labels, 2 HTML page
    int TipoNumeracion = 1;  // 0 race numbers, 1 number within the heat or final, 2 licence
    bool ImprimirTop10 = false;
    int PrimerNumero = 1;
    bool ImprimirFrecuencias = false;
    int SerieImpresion = 0;  // run, from 1; 0 none
    bool OrdenDescendente = false;
};

// The TOP 10 choice of the last closed dialog, for the whole program run; never stored.
inline bool RecordarTop10 = true;

class TFrmConfirmaImpresionMangas : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfirmaImpresionMangas(QWidget *padre = nullptr);
    ~TFrmConfirmaImpresionMangas() override;

    // Fills the runs for a stage kind (0 qualifying heats, 1 finals, 2 Qn rounds, 4 pre-qualifying) and selects the
    // default run.
    void Preparar(bool rondasQ, int tipoCarrera, TPrueba *prueba, int serieDefecto, int numSeries);
    int PrimerNumero() const;
    void LeerAjustes(TAjustesImpresion &ajustes) const;
    int SalidaElegida() const { return salida_; }

    void Button1Click();
    void Button3Click();
    void BtnHTMLClick();
    // Every close, also a cancel, remembers the TOP 10 choice.
    void done(int resultado) override;

    QGroupBox *rgImprimirTodo = nullptr;
    QRadioButton *rbActual = nullptr, *rbTodas = nullptr;
    QComboBox *CBSerie = nullptr, *CBOrden = nullptr;
    QGroupBox *rgTipoEtiqueta = nullptr;
    QButtonGroup *GrupoTipoEtiqueta = nullptr;
    QLineEdit *ERaceNumber = nullptr;
    QCheckBox *ChkImprimirFrecuencias = nullptr, *ChkPrintTop10 = nullptr;
    QPushButton *Button1 = nullptr, *Button3 = nullptr, *BtnHTML = nullptr, *Button2 = nullptr;

private:
    TPrueba *prueba_ = nullptr;
    int tipoCarrera_ = 0;
    int serieDefecto_ = 0;
    int salida_ = 0;
};

}  // namespace manager
