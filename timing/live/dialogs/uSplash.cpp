/*
 * Shows the splash picture with the version and notices, and serves as the information window too.
 * PrepararArranque readies it for start-up by applying the transparent colour; MostrarInfo calls
 * PrepararInfo, which reveals the click hint and the report button, enables the debug box and
 * drops the stay-on-top flag, then runs it modally. The window mask is built from the children not
 * hidden, so AjustarRegion has to run again after one is shown or hidden. The report button writes
 * a helpdesk archive from the data given by Fuentes.
 */
#include "uSplash.h"
#include "FileDialogs.h"

#include "Prompt.h"
#include "Translate.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uTransparencia.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHostInfo>
#include <QLocale>
#include <QMouseEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

#include <algorithm>

namespace timing {

namespace {

QLabel *EtiquetaSplash(QWidget *padre, const char *nombre, const QRect &lugar, int puntos)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setGeometry(lugar);
    QFont f = l->font();
    f.setPointSize(puntos);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    l->setWordWrap(true);
    return l;
}

}  // namespace

TSplash::TSplash(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(533, 290);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setScaledContents(true);
    QPixmap picture(CarpetaEjecutable + QStringLiteral("resources/splash.jpg"));
    // A picture that is missing or cannot be read leaves a null pixmap, and a plain title on a
    // blue ground takes its place.
    if (picture.isNull()) {
        Image1->setText(QStringLiteral("<h1>Kolvar</h1>"));
        Image1->setAlignment(Qt::AlignCenter);
        Image1->setStyleSheet(QStringLiteral("background: #1f5fa8; color: white;"));
    } else
        Image1->setPixmap(picture);
    // QLabel has no clicked signal, so eventFilter watches the picture for mouse releases.
    Image1->installEventFilter(this);

    lVersion = EtiquetaSplash(this, "lVersion", QRect(44, 190, 330, 20), 10);
    lVersion->setText(platform::Translate("Version ") + TextoVersion());
    lCopyright = EtiquetaSplash(this, "lCopyright", QRect(44, 212, 330, 44), 7);
    lCopyright->setText(platform::Translate(
        "Kolvar. Programa de cronometraje para carreras de coches a escala. Se entrega tal cual, sin garantía de "
        "ningún tipo; su uso es responsabilidad de quien lo utiliza."));
    lAviso = EtiquetaSplash(this, "lAviso", QRect(44, 262, 330, 20), 8);
    lAviso->setText(platform::Translate("Haga click en la pantalla para continuar"));
    lAviso->hide();
    ChkExtraDebug = new QCheckBox(QStringLiteral("Extra debug"), this);
    ChkExtraDebug->setObjectName(QStringLiteral("ChkExtraDebug"));
    ChkExtraDebug->setGeometry(400, 190, 120, 22);
    ChkExtraDebug->setStyleSheet(QStringLiteral("QCheckBox { color: white; }"));
    // The box shows the opposite of OcultarDepuracion: ticked means debugging is not hidden. It
    // stays disabled until PrepararInfo, which reads the setting again in case it changed
    // meanwhile.
    ChkExtraDebug->setChecked(!OcultarDepuracion);
    ChkExtraDebug->setEnabled(false);
    connect(ChkExtraDebug, &QCheckBox::clicked, this, &TSplash::ChkExtraDebugClick);
    TntSpeedButton1 = new QToolButton(this);
    TntSpeedButton1->setObjectName(QStringLiteral("TntSpeedButton1"));
    TntSpeedButton1->setText(platform::Translate("Helpdesk report"));
    // Above the check box, clear of the texts on the left: a longer translation widens it to the left over the
    // picture alone.
    const int anchoBoton = std::max(120, TntSpeedButton1->sizeHint().width());
    // The right edge stays at 520: a width of 120 starts at 400, in line with the check box, and a
    // width of 150 starts at 370. The button ends at height 186, above the version text at 190.
    TntSpeedButton1->setGeometry(520 - anchoBoton, 160, anchoBoton, 26);
    TntSpeedButton1->hide();
    connect(TntSpeedButton1, &QToolButton::clicked, this, &TSplash::TntSpeedButton1Click);
    if (QScreen *pantalla = QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
    AjustarRegion();
}

void TSplash::AjustarRegion()
{
    // No caption, frame or menu: the strip above the controls has no height.
    QRegion region;
    // isHidden() is true just for children hidden explicitly. isVisible() would be false for all
    // of them before the window itself is shown, as when the constructor calls this, and the
    // region would come out empty.
    for (const QWidget *hijo : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!hijo->isHidden())
            region += hijo->geometry();
    setMask(region);
}

void TSplash::PrepararArranque()
{
    platform::AplicarTransparencia(this, platform::TColor(ColorTransparente));
}

void TSplash::PrepararInfo()
{
    // Modal over the race window, the about window needs no place above every window: staying there, it would
    // hide its own question, save dialog and messages.
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Changing a window flag hides a visible window, so its state is noted first and it is
        // shown again afterwards.
        const bool visible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (visible)
            show();
    }
    lAviso->show();
    ChkExtraDebug->setEnabled(true);
    ChkExtraDebug->setChecked(!OcultarDepuracion);
    TntSpeedButton1->show();
    AjustarRegion();
}

int TSplash::MostrarInfo()
{
    PrepararInfo();
    return exec();
}

bool TSplash::eventFilter(QObject *objeto, QEvent *evento)
{
    // Only a left-button release on the picture counts as a click and is consumed; other events go
    // on to the base class.
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton) {
        Image1Click();
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

void TSplash::Image1Click()
{
    if (EsVentanaInfo())
        done(1);
}

void TSplash::ChkExtraDebugClick() { OcultarDepuracion = !ChkExtraDebug->isChecked(); }

QString TSplash::InformeSistema()
{
    // Starts from the values SondasSistema() supplies and overwrites those known here. With no
    // primary screen, the pixels per inch stay as supplied.
    TSondasSistema s = SondasSistema();
    s.version = TextoVersion();
    s.ejecutable = QCoreApplication::applicationFilePath();
    s.carpeta = CarpetaAplicacion;
    s.datos = CarpetaDatos;
    s.equipo = QHostInfo::localHostName();
    s.idioma = QLocale::languageToString(QLocale::system().language()) + QStringLiteral(" (") +
               QLocale::territoryToString(QLocale::system().territory()) + QLatin1Char(')');
    if (QScreen *p = QGuiApplication::primaryScreen())
        s.pixelesPorPulgada = qRound(p->logicalDotsPerInchX());
    for (const QScreen *p : QGuiApplication::screens())
        s.monitores << p->geometry();
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function that formats the report.
    return timing::InformeSistema(s);
}

void TSplash::TntSpeedButton1Click()
{
    const QString pregunta =
        platform::Translate("Se creará un archivo con la configuración del sistema y la base de datos. ¿Continuar?") +
        QStringLiteral("\n\n") +
        platform::Translate("El archivo contendrá la información del sistema, los ajustes y kolvar.ini (sin "
                            "contraseñas ni claves), los registros de comunicaciones y de eventos, y la base de "
                            "datos completa, con los nombres, licencias y fotos de los pilotos.");
    // The question comes before the file dialog, and refusing either one returns before anything
    // is gathered or written.
    if (!platform::AskYesNo(pregunta, this))
        return;
    QFileDialog dialogo(this, platform::Translate("Helpdesk report"), CarpetaDatos, QStringLiteral("Zip files (*.zip)"));
    platform::PrepareFileDialog(dialogo);
    dialogo.setObjectName(QStringLiteral("SaveFile"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("zip"));
    // Year first and seconds last, so the suggested names sort by time and two reports made in
    // different seconds do not share one.
    dialogo.selectFile(QStringLiteral("Kolvar_Helpdesk_") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
                       QStringLiteral(".zip"));
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    const QString ruta = dialogo.selectedFiles().constFirst();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Without a Fuentes callback the sources start out default-built. A system report it
        // already supplied is kept; an empty one is filled in here.
        TFuentesHelpdesk f = Fuentes ? Fuentes() : TFuentesHelpdesk{};
        if (f.informeSistema.isEmpty())
            f.informeSistema = InformeSistema();
        CrearInformeHelpdesk(ruta, f);
    } catch (const std::exception &e) {
        // Override cursors form a stack, so both ways out restore the cursor exactly once, and
        // before the message, which would otherwise appear under the wait cursor. After an error
        // the window stays open for another try.
        QGuiApplication::restoreOverrideCursor();
        platform::ShowError(QString::fromLocal8Bit(e.what()), this);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    platform::ShowMessage(ruta + QLatin1Char(' ') + platform::Translate("creado con éxito."), this);
    // Success closes the window with the same result as a click on the picture.
    done(1);
}

}  // namespace timing
