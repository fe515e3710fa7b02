#pragma once

// The report window of the manager's checks (entry validation, imports, promotions): a read-only text of headings
// and detail lines, printed with a header on every page.

#include <QColor>
#include <QDateTime>
#include <QDialog>
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class QCheckBox;
class QPushButton;
class QTextEdit;

namespace platform {
class TMWPrintObject;
}

namespace manager {

// One line of a report with its look.
struct TLineaConflicto {
    QString texto;
    QString fuente;
    bool negrita = false;
    bool cursiva = false;
    bool subrayado = false;
    QColor color = Qt::black;
    int puntos = 8;
};

// Lays the report out on the pages of the print engine: every page has the program's title, the date and time
// with the page number and a rule; the lines go into the text area below, wrapped and paged. Trailing blank
// lines print nothing; an empty report prints one page.
void ImprimirConflictos(platform::TMWPrintObject &motor, const std::vector<TLineaConflicto> &lineas,
                        const QString &tituloPrograma, const QDateTime &momento);

class TFrmConflictos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConflictos(QWidget *parent = nullptr);

    // Appends the text as a new last line with exactly that look. The view lays the lines out when the window
    // shows, all at once; lines added after that go straight in.
    void AgregarTexto(const QString &texto, const QString &fuente, bool negrita, bool cursiva, bool subrayado,
                      const QColor &color, int puntos);
    // A heading: 4 x (level - 1) blanks (none below level 1) and the text in Verdana, black; level 1 bold 12
    // points, level 2 10 points, deeper levels 8 points.
    void AgregarTitulo(const QString &texto, int nivel);
    // A detail line: the same indent and the text in Courier New 8 points.
    void AgregarDetalle(const QString &texto, int nivel);
    void AgregarLista(const QStringList &lista, int nivel);

    const std::vector<TLineaConflicto> &Lineas() const { return lineas_; }
    // The report as the print engine lays it out; the job's title is "Kolvar Manager Notes".
    void Imprimir(platform::TMWPrintObject &motor) const;
    // "&Imprimir": the print dialog, then the printer.
    void BtnImprimirClick();
    // Shows the "No mostrar este mensaje si no aparecen conflictos" box, ticked when empty reports are not wanted.
    void MostrarCasilla();

    QTextEdit *Vista = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *BtnImprimir = nullptr;
    QCheckBox *ChkNoMostrarConflictosVacios = nullptr;

protected:
    void done(int resultado) override;
    void changeEvent(QEvent *evento) override;
    void showEvent(QShowEvent *evento) override;

private:
    void Traducir();
    // Puts the lines the view does not have yet into it, in one edit.
    void Componer();

    std::vector<TLineaConflicto> lineas_;
    size_t enVista_ = 0;  // lines the view holds
};

}  // namespace manager
