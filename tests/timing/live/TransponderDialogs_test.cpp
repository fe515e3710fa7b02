// The transponder dialogs with a Vetra programming station on a pseudo-terminal.
#include "KolvarTest.h"
#include "PtyPair.h"
#include "ScriptedPrompt.h"

#include "SerialTransport.h"
#include "uFrmTransponder.h"
#include "uTransponders.h"
#include "uVetraDecoder.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <thread>

using namespace timing;
using testsupport::PtyPair;
using testsupport::ScriptedPrompt;

namespace {

// Joins the real decoder and serial transport to a pseudo-terminal, with the test playing the
// programming unit at the other end. The dialogs reach the decoder only through the functions in
// servicios_, so a test can replace one of them.
class TransponderStation : public ::testing::Test {
protected:
    TransponderStation()
    {
        transport_.OnData = [this](const QByteArray &chunk) { decoder_.ProcessData(chunk); };
        decoder_.Port = &transport_;
        decoder_.Open(pty_.devicePath());
        servicios_.vetraActivado = [] { return true; };
        servicios_.leer = [this] { return decoder_.ReadTransponderId(); };
        servicios_.grabar = [this](int id) { return decoder_.WriteTransponderId(id); };
        servicios_.libre = [] { return 0; };
    }
    ~TransponderStation() override { decoder_.Close(); }

    // The unit reads the request and answers it.
    std::thread Unidad(int bytes, QByteArray respuesta, QByteArray *visto)
    {
        // The unit needs its own thread because the dialog's click handler runs on the test's
        // thread while the reply has to arrive. The 3-second limit lets join() return even if the
        // request never comes, and visto may be read only after that join.
        return std::thread([this, bytes, respuesta, visto] {
            QDeadlineTimer fin(3000);
            while (visto->size() < bytes && !fin.hasExpired())
                *visto += pty_.read(100);
            pty_.write(respuesta);
        });
    }

    // Members are destroyed in reverse order, so decoder_ goes before the transport_ its Port
    // points to.
    PtyPair pty_;
    SerialTransport transport_;
    TVetraDecoder decoder_;
    ServiciosTransponder servicios_;
};

}  // namespace

TEST_F(TransponderStation, ProgrammingChecksTheValueBeforeWriting)
{
    ASSERT_TRUE(transport_.IsOpen());
    TFrmTransponder d(servicios_);
    d.Editar(QString(), QString(), 0);
    for (const char *malo : {"256", "0", "x"}) {
        ScriptedPrompt prompt;
        d.ETransponder->setText(QString::fromLatin1(malo));
        d.BtnGrabarClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Valor no válido (%1)").arg(QString::fromLatin1(malo)));
        // A refused value must send nothing to the unit, so the port is read after the message.
        EXPECT_TRUE(pty_.read(150).isEmpty()) << malo;
    }
    // The id travels as two hexadecimal digits: 255 becomes FF, giving "#IFF$". That makes five
    // bytes, the count Unidad waits for. 1 and 255 are the ends of the accepted range, next to the
    // refused 0 and 256.
    const struct {
        const char *valor, *peticion, *respuesta;
    } buenos[] = {{"1", "#I01$", "#O01$"}, {"255", "#IFF$", "#OFF$"}};
    for (const auto &b : buenos) {
        ScriptedPrompt prompt;
        QByteArray visto;
        std::thread unidad = Unidad(5, b.respuesta, &visto);
        d.ETransponder->setText(QString::fromLatin1(b.valor));
        d.BtnGrabarClick();
        unidad.join();
        EXPECT_EQ(visto, QByteArray(b.peticion));
        EXPECT_TRUE(prompt.shown.isEmpty()) << b.valor;
    }
    // A unit that does not confirm the id.
    ScriptedPrompt prompt;
    QByteArray visto;
    std::thread unidad = Unidad(5, "#N00$", &visto);
    d.ETransponder->setText(QStringLiteral("7"));
    d.BtnGrabarClick();
    unidad.join();
    // The reply differs from the "#O07$" that would confirm id 7, so the dialog reports a failed
    // write.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No se ha podido realizar la grabación"));
}

TEST_F(TransponderStation, AFailedReadLeavesItsValueAndNoVetraHidesTheButtons)
{
    TFrmTransponder d(servicios_);
    d.Editar(QStringLiteral("5"), QString(), 0);
    EXPECT_FALSE(d.BtnLeer->isHidden());
    ScriptedPrompt prompt;
    QByteArray visto;
    std::thread unidad = Unidad(3, "#J00$", &visto);
    d.BtnLeerClick();
    unidad.join();
    EXPECT_EQ(visto, QByteArray("#G$"));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No se ha podido realizar la lectura"));
    // The failed read replaces the 5 the dialog opened with by -1.
    EXPECT_EQ(d.ETransponder->text(), QStringLiteral("-1"));

    servicios_.vetraActivado = [] { return false; };
    // A second dialog is built after the change, so it starts with the Vetra station disabled.
    TFrmTransponder sinVetra(servicios_);
    sinVetra.Editar(QString(), QString(), 0);
    EXPECT_TRUE(sinVetra.BtnLeer->isHidden());
    EXPECT_TRUE(sinVetra.BtnGrabar->isHidden());
    EXPECT_TRUE(sinVetra.BtnLibre->isHidden());
}

TEST_F(TransponderStation, DeletingARowAndClosingReturnsTheListWithoutIt)
{
    TFrmTransponders d(servicios_);
    d.Mostrar({{QStringLiteral("11"), QStringLiteral("main"), 0}, {QStringLiteral("22"), QStringLiteral("spare"), 0}});
    // BtnEliminarClick works on the current row, here transponder 11.
    d.LVTransponders->setCurrentItem(d.LVTransponders->topLevelItem(0));
    {
        ScriptedPrompt prompt{platform::Button::No};
        d.BtnEliminarClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("¿Desea eliminar el transponder \"11\"?"));
    }
    // Answering No keeps both rows; the second click below, answered Yes, removes the row that is
    // still current.
    EXPECT_EQ(d.Lista().size(), 2);
    ScriptedPrompt prompt{platform::Button::Yes};
    d.BtnEliminarClick();
    d.TntSpeedButton4->click();
    EXPECT_EQ(d.result(), 1);
    ASSERT_EQ(d.Lista().size(), 1);
    EXPECT_EQ(d.Lista()[0].Linea(), QStringLiteral("22=spare"));
}
