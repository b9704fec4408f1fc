// The tray form, offscreen, by objectName.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "foundation/Data_Modulo1.h"
#include "gerenciador/Icone.h"
#include "gerenciador/tests/LojaTeste.h"
#include "platform/vcl/ClickableImage.h"
#include "platform/win/SingleInstance.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// Records, with each box, whether the timer ran and whether a tick was under way.
class DialogosComTimer final : public rtl::DialogSeam
{
public:
    // The seam in force is captured in the initialiser list, before the body installs this object,
    // so the destructor has the earlier one to put back. The motor is held by reference and must
    // outlive this object.
    explicit DialogosComTimer(TMotorGerenciador &m)
        : motor(m)
        , anterior(&rtl::dialogs())
    {
        rtl::setDialogs(this);
    }
    // Without the restore, the next box would go to a destroyed object. The test for itself avoids
    // reinstalling the object being destroyed.
    ~DialogosComTimer() override { rtl::setDialogs(anterior == this ? nullptr : anterior); }

    struct Caixa
    {
        QString texto, titulo;
        // Sampled while the box is being answered, because both may have changed by the time the
        // test looks.
        bool timerAtivo, emTick;
    };
    void information(const QString &t, const QString &c) override
    {
        caixas.append({ t, c, motor.Timer1.isActive(), motor.EmTick() });
    }
    // Answers are taken from the front, one per question; an empty list answers No, so an
    // unforeseen question cannot end the program. Information boxes use up no answer.
    bool confirm(const QString &t, const QString &c) override
    {
        caixas.append({ t, c, motor.Timer1.isActive(), motor.EmTick() });
        return respostas.isEmpty() ? false : respostas.takeFirst();
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseFile(const QString &, const QString &, const QString &) override { return {}; }

    TMotorGerenciador &motor;
    rtl::DialogSeam *anterior;
    QList<Caixa> caixas;
    QList<bool> respostas;
};

// Builds the data module and then the form on top of LojaTeste's environment, and takes them down
// in the opposite order. FormCreate is left to each test, so that the configuration can be written
// first.
class Icone : public LojaTeste
{
protected:
    void SetUp() override
    {
        LojaTeste::SetUp();
        // The program block creates it before the form; the parameters form uses it.
        m_modulo = std::make_unique<TDataModulo1>();
        // The global only borrows the pointer; the fixture keeps ownership through m_modulo.
        DataModulo1 = m_modulo.get();
        tela = std::make_unique<TTela_Gerenciador>();
        // Pauses return at once, so a tick runs straight through unless a test puts its own
        // function here.
        tela->motor().Pausa = [](int) {};
    }
    void TearDown() override
    {
        // The form goes while the module it can reach through the global still exists; the global
        // is cleared before the module is freed, so it never dangles.
        tela.reset();
        DataModulo1 = nullptr;
        m_modulo.reset();
        LojaTeste::TearDown();
    }
    // Must run before FormCreate, which reads the file. The text lands under [NFCe], so it holds
    // plain key lines, each ended by CR LF.
    void configura(const QByteArray &nfce)
    {
        grava(programa() + u"Config_Corvane.Ini"_s,
            "[SERVIDORLOCAL]\r\nGravacao=" + QFile::encodeName(gravacao()) + "\r\n[NFCe]\r\n" + nfce);
    }
    // Gives null when either the name or the type does not match, hence the ASSERT_NE before most
    // uses.
    template <typename T> T *achado(const char *nome) { return tela->findChild<T *>(QLatin1String(nome)); }

    std::unique_ptr<TTela_Gerenciador> tela;

private:
    std::unique_ptr<TDataModulo1> m_modulo;
};

} // namespace

TEST_F(Icone, CaptionsColourAndPictures)
{
    EXPECT_EQ(tela->windowTitle(), u" Gerenciador NFCe Contingências Ver. 01.00.99  Vendas OnLine"_s);
    EXPECT_EQ(tela->size(), QSize(427, 230));
    EXPECT_EQ(tela->palette().color(QPalette::Window), QColor(199, 228, 235));
    const struct
    {
        const char *label;
        const char *texto;
    } rotulos[] = { { "lblConfiguracoes", "Configurações" }, { "lblEstatisticas", "Estatísticas" },
        { "lblMinimizar", "Minimizar" }, { "lblWeb", "Com WebService" } };
    for (const auto &r : rotulos) {
        QLabel *l = achado<QLabel>(r.label);
        ASSERT_NE(l, nullptr) << r.label;
        EXPECT_EQ(l->text(), QString::fromUtf8(r.texto));
    }
    for (const char *b : { "imgConf", "imgEstatisticas", "imgMinimizar" }) {
        auto *img = achado<vcl::ClickableImage>(b);
        ASSERT_NE(img, nullptr) << b;
        EXPECT_FALSE(img->pixmap().isNull()) << b << ": the picture is in the program";
        EXPECT_EQ(img->size(), QSize(52, 51));
    }
    ASSERT_NE(achado<vcl::ClickableImage>("img4"), nullptr);
    // The form is not shown in this test, so isVisible() would be false for every child;
    // isHidden() tells a child hidden on its own account.
    EXPECT_TRUE(achado<vcl::ClickableImage>("img4")->isHidden());
    ASSERT_NE(achado<QLabel>("imgCorvane"), nullptr);
    EXPECT_TRUE(achado<QPlainTextEdit>("Memo3")->isHidden());
    EXPECT_FALSE(achado<QPlainTextEdit>("mmo1")->isEnabled());
    EXPECT_EQ(tela->TrayIcon1->toolTip(), u"Brandel Gerenciador NFCe"_s);
    EXPECT_FALSE(tela->TrayIcon1->icon().isNull());
}

TEST_F(Icone, FormButtonsStopTheTimerWhileTheirFormIsOpenAndWaitForTheTick)
{
    tela->show();
    struct Aberto
    {
        QString titulo;
        bool timerAtivo, emTick;
    };
    QList<Aberto> abertos;
    // Closes the form each button opens, noting what held while it was open.
    const auto fechaQuandoAbrir = [&] {
        // A modal form keeps the click from returning, so this timer has to be running beforehand
        // and fires inside the form's own event loop. It is captured by value because the local
        // pointer is gone once the outer lambda returns.
        auto *poll = new QTimer(tela.get());
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                // Noted before close(), since closing lets the button's handler go on and turn the
                // timer back on.
                abertos.append({ w->windowTitle(), tela->motor().Timer1.isActive(), tela->motor().EmTick() });
                w->close();
                // Deferred because the timer is still emitting the signal being handled here.
                poll->deleteLater();
            }
        });
        poll->start(10);
    };
    const struct
    {
        vcl::ClickableImage *botao;
        const char *titulo;
    } botoes[] = { { tela->imgConf, " Parametriza NFCe" },
        { tela->imgEstatisticas, " Consulta Log de Eventos do Gerenciador" } };
    for (const auto &b : botoes) {
        abertos.clear();
        // Started explicitly, so that finding it off inside the form proves the button stopped it.
        tela->motor().Timer1.start();
        fechaQuandoAbrir();
        QTest::mouseClick(b.botao, Qt::LeftButton);
        ASSERT_EQ(abertos.size(), 1) << b.titulo;
        EXPECT_EQ(abertos[0].titulo, QString::fromUtf8(b.titulo));
        EXPECT_FALSE(abertos[0].timerAtivo) << b.titulo;
        EXPECT_TRUE(tela->motor().Timer1.isActive()) << b.titulo << ": on again afterwards";
    }

    // The database settings changed on the form count at once.
    gerenciador::pDatabaseEndereco = u"db.loja.local"_s;
    gerenciador::pDatabaseNome = u"Retaguarda"_s;
    abertos.clear();
    fechaQuandoAbrir();
    QTest::mouseClick(tela->imgConf, Qt::LeftButton);
    // Nothing is typed into the form: the test assigns the globals itself, and the host must have
    // reached the connection by the time the click returns.
    EXPECT_EQ(tela->motor().Banco.FDConnection1.hostName(), u"db.loja.local"_s);

    // Clicked while a tick runs (its pauses run the event loop): opened after it.
    ClObjetoIni = &ini(); // the parameters form works on the program's own object
    ini().Gravacao = gravacao();
    abertos.clear();
    bool clicou = false;
    tela->motor().Pausa = [&](int ms) {
        // The flag limits this to the first 300 ms pause; a second click would ask for the form
        // again and upset the count of one.
        if (ms == 300 && !clicou) {
            clicou = true;
            QTest::mouseClick(tela->imgEstatisticas, Qt::LeftButton);
            // Still inside the pause, with the tick unfinished: the click may only be remembered
            // here.
            EXPECT_TRUE(abertos.isEmpty());
        }
    };
    fechaQuandoAbrir();
    tela->motor().TimerSincronize();
    // No event loop runs between the tick and this check, so the form was opened and closed before
    // TimerSincronize returned, though after EmTick had gone false.
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_FALSE(abertos[0].emTick);
    EXPECT_TRUE(tela->motor().Timer1.isActive());
}

TEST_F(Icone, ClosingAsksAndNoKeepsTheProgramWithTheTimerOn)
{
    // Hides the fixture's recorder of the same name and receives the boxes in its place until the
    // test ends.
    DialogosComTimer dialogos(tela->motor());
    tela->show();
    tela->motor().Timer1.stop();
    // One answer for two boxes: the first only informs, the second asks.
    dialogos.respostas = { false };
    EXPECT_FALSE(tela->close());
    EXPECT_TRUE(tela->isVisible());
    EXPECT_TRUE(tela->motor().Timer1.isActive()) << "on after No, even though it was off";
    ASSERT_EQ(dialogos.caixas.size(), 2);
    EXPECT_EQ(dialogos.caixas[0].texto, u"As notas em Contingência não Serão Transmitidas"_s);
    EXPECT_EQ(dialogos.caixas[0].titulo, u"Saída do Sistema"_s);
    EXPECT_EQ(dialogos.caixas[1].texto, u"Deseja Realmente Encerrar o Programa, mesmo assim ?"_s);
    EXPECT_EQ(dialogos.caixas[1].titulo, u"Confirmação"_s);
    // The timer must stay off until the question is answered, or a tick could start behind the
    // box.
    EXPECT_FALSE(dialogos.caixas[1].timerAtivo);

    dialogos.respostas = { true };
    EXPECT_TRUE(tela->close());
    // Leaving for good also clears the global configuration pointer, which the No path does not
    // check.
    EXPECT_EQ(ClObjetoIni, nullptr);
    EXPECT_FALSE(tela->motor().Timer1.isActive());
}

TEST_F(Icone, TheSessionsEndClosesWithoutAQuestion)
{
    DialogosComTimer dialogos(tela->motor());
    tela->show();
    // No answer is queued, so a question would be recorded and answered No, leaving the window
    // visible; both checks would then fail.
    tela->motor().PedeEncerramento();
    EXPECT_FALSE(tela->isVisible());
    EXPECT_TRUE(dialogos.caixas.isEmpty());
}

TEST_F(Icone, SecondCopyShowsItsMessageAndEnds)
{
    // Holds the lock for the whole test, under the same folder and name that FormCreate tries, so
    // the form finds itself to be the second copy.
    win::SingleInstance primeira(programa(), u"Brandel Gerenciador"_s);
    ASSERT_EQ(primeira.acquire(), win::SingleInstance::Result::Acquired);
    EXPECT_FALSE(tela->FormCreate());
    ASSERT_EQ(dialogos.shown.size(), 1);
    EXPECT_EQ(dialogos.shown[0].text, u"Este programa já está sendo executado."_s);
    EXPECT_EQ(dialogos.shown[0].caption, u"Brandel Gerenciador"_s);
    EXPECT_FALSE(tela->isVisible());
}

TEST_F(Icone, InServiceWithoutANotificationAreaItWorksMinimised)
{
    // The rest depends on this: with no tray icon to click, the minimised window is the only way
    // back to the program.
    ASSERT_FALSE(tela->temBandeja()) << "offscreen has no notification area";
    // The serial number is what puts the program in service; without it the window would stay open
    // with the timer off.
    configura("NumSerieCertificado=0A1B2C\r\n");
    EXPECT_TRUE(tela->FormCreate());
    EXPECT_TRUE(tela->isMinimized());
    EXPECT_TRUE(tela->motor().Timer1.isActive());
    EXPECT_FALSE(tela->TrayIcon1->isVisible());

    // A double click brings the window back; "Minimizar" minimises it again.
    QTest::mouseDClick(tela.get(), Qt::LeftButton);
    EXPECT_FALSE(tela->isMinimized());
    EXPECT_TRUE(tela->isVisible());
    QTest::mouseClick(tela->imgMinimizar, Qt::LeftButton);
    EXPECT_TRUE(tela->isMinimized());
    // Minimising is not leaving: the ticks go on.
    EXPECT_TRUE(tela->motor().Timer1.isActive());
}

TEST_F(Icone, WithoutACertificateTheWindowStays)
{
    // The section has a setting but no NumSerieCertificado, so the start stops at the request for
    // parameters.
    configura("TipoAbiente=1\r\n");
    EXPECT_TRUE(tela->FormCreate());
    EXPECT_TRUE(tela->isVisible());
    EXPECT_FALSE(tela->isMinimized());
    EXPECT_FALSE(tela->motor().Timer1.isActive());
    EXPECT_TRUE(dialogos.texts().contains(u"Configure os Parâmetros do Cliente"_s));
}
