// The invalidation form driven through its widgets, offscreen, with the
// dialogs recorded and SEFAZ played by the simulator over real TLS.
#include "nulvane/frm_NFeInutilizacao.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "foundation/ColorButton.h"
#include "nulvane/tests/NulvaneTestSupport.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/Edit.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::StringLiterals;
using namespace nulvanetest;
using sefazsim::Service;
using sefazsim::Step;

// Drives the invalidation form the way a user does, by typing, pressing keys and clicking, and
// checks its fields, its dialogs and what reached the simulated SEFAZ. Each test gets its own
// program folder, simulator and form; the helpers type the inputs and click the send button, which
// returns only when the whole exchange is over. Anything a test needs during the exchange, such as
// dialog answers, simulator steps or timers, must therefore be queued before the click. The
// settings file is read at sending time, so a test can still rewrite it after the form has opened.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// An edit has kDesign until it is first entered, kEntrada while it has the focus and kSaida once
// it has been left; the disabled result fields carry kSaida from the start.
const QColor kDesign(220, 238, 239);
const QColor kEntrada(255, 255, 238);
const QColor kSaida(234, 249, 255);

class Form : public ::testing::Test
{
protected:
    // The simulator has to run before the form is opened, because abrir() writes its port into the
    // services table. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(pf.valid());
        QString error;
        ASSERT_TRUE(sim.start(0, &error)) << error.toStdString();
        pf.importCertificate();
        ASSERT_TRUE(pf.writeConfig(configuracaoDaLoja()));
        abrir();
    }

    // Can be called again within a test to get a newly created form. The new form is built before
    // the assignment destroys the old one, and the global is then pointed at the new one.
    void abrir()
    {
        form = std::make_unique<TfrmNFeInutilizacao>();
        frmNFeInutilizacao = form.get();
        // The setting belongs to the form's own component, so it has to be repeated for each new
        // form and made before anything is sent.
        form->ACBrNFe1.Configuracoes.Arquivos.ArquivoServicos = pf.writeServicos(sim.port());
        form->show();
        form->activateWindow();
        // Waiting for the window to be active, not merely visible, matters because
        // QApplication::focusWidget() and the focus colours depend on it. A failure here leaves
        // only this helper, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Finds a widget by its object name. It uses EXPECT because ASSERT needs a function that
    // returns void; the failure text carries the name looked for.
    template <class T = vcl::Edit> T *w(const char *name) const
    {
        T *found = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Sends real key presses, so the digit filter and the typing limit apply, which setText()
    // would bypass. The field is cleared first, as the keys would otherwise add to its content; an
    // empty text leaves it empty.
    void digita(const char *edit, const QString &texto)
    {
        vcl::Edit *e = w(edit);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, texto);
    }

    // The four inputs as typed, then "Assina e Envia" confirmed with `sim`.
    void envia(
        const QString &inicial, const QString &final, const QString &serie = u"1"_s, bool confirma = true)
    {
        // The year is not typed: edt_Ano keeps the value the form gave it when shown.
        digita("edt_Nota", inicial);
        digita("edt_NotaF", final);
        digita("edt_Serie", serie);
        // Set before the click, since the question is asked and answered inside it. Assigning the
        // list also discards answers left over from an earlier call.
        dialogs.confirmAnswers = { confirma };
        QTest::mouseClick(w<TColorButton>("Btc1"), Qt::LeftButton);
    }

    // The order is protocol, status, date, message; tests index into it, so it must not change.
    QStringList resultado() const
    {
        return { w("edt_Protocolo")->text(), w("edt_Status")->text(), w("edt_Data")->text(),
            w("edt_Mensagem")->text() };
    }

    int pedidos() const { return sim.requests(Service::Inutilizacao).size(); }

    // Members are destroyed in reverse order: the form goes first, while the recorder, the
    // simulator and the program folder still exist. ProgramFolder also sets the process-wide
    // folder in its constructor, so it comes before everything that may read it.
    ProgramFolder pf;
    sefazsim::SefazSim sim { simOptions() };
    RecordingDialogs dialogs;
    std::unique_ptr<TfrmNFeInutilizacao> form;
};

TEST_F(Form, LaidOutAsDesigned)
{
    EXPECT_EQ(
        form->windowTitle(), u" Inutilização de Numeração NFCe, ATENÇÃO: NFCe Somente, Versão: 02.001.02"_s);
    EXPECT_EQ(form->size(), QSize(783, 308));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(189, 223, 223));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);

    EXPECT_EQ(w<QLabel>("Label1")->text(), u"Inutilização de Numeração de NFCe\n"_s);
    EXPECT_EQ(w<QLabel>("Label1")->palette().color(QPalette::WindowText), QColor(128, 0, 128));
    EXPECT_TRUE(w<QLabel>("Label1")->font().bold());
    EXPECT_TRUE(w<QLabel>("Label1")->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(w<QLabel>("lbl10")->text(), u"Loja"_s);
    EXPECT_TRUE(w<QLabel>("lbl10")->font().bold());
    EXPECT_EQ(w<QLabel>("lbl5")->text(), u"Nº da NOTA Inicial"_s);
    EXPECT_EQ(w<QLabel>("lbl6")->text(), u"Número PDV"_s);
    EXPECT_EQ(w<QLabel>("lblAno")->text(), u"Ano NFCe AAAA"_s);
    EXPECT_EQ(w<QLabel>("Label4")->text(), u"Nº da NOTA Final"_s);
    EXPECT_EQ(w<QLabel>("Label2")->text(), u"Protocolo - Status"_s);
    EXPECT_EQ(w<QLabel>("Label3")->text(), u"Mensagem"_s);
    EXPECT_EQ(w<QLabel>("lblStatus")->text(), u"*"_s);
    EXPECT_EQ(w<QLabel>("lblStatus")->palette().color(QPalette::WindowText), QColor(193, 0, 0));
    EXPECT_EQ(w<QLabel>("lblStatus")->font().pixelSize(), 16);
    EXPECT_EQ(w<QLabel>("lbl_MensagemNFe")->text(), u"< Consulta NFe Sefaz >"_s);
    EXPECT_EQ(w<QLabel>("lbl_MensagemNFe")->font().pixelSize(), 13);
    EXPECT_FALSE(w<QLabel>("img1")->isEnabled());
    // The form is already on screen here, so a false isVisible() means that the widget itself is
    // hidden.
    EXPECT_FALSE(w<QProgressBar>("img_Aguarde")->isVisible());
    EXPECT_FALSE(w<QLabel>("lbl_Aguarde")->isVisible());
    EXPECT_EQ(w<QLabel>("lbl_Aguarde")->text(), u"Acesso ao Banco ..."_s);
    EXPECT_TRUE(w<QLabel>("lbl_Aguarde")->font().bold());

    // The limits equal the widths that Enter later fills with zeros: 9 for the note numbers, 3 for
    // the series and 4 for the year.
    for (const auto &[name, limit] : { std::pair { "edt_Nota", 9 }, std::pair { "edt_Serie", 3 },
             std::pair { "edt_Ano", 4 }, std::pair { "edt_NotaF", 9 } }) {
        vcl::Edit *e = w(name);
        EXPECT_TRUE(e->isVisible() && e->isEnabled()) << name;
        EXPECT_EQ(e->typingLimit(), limit) << name;
        EXPECT_TRUE(e->numbersOnly()) << name;
    }
    for (const char *name : { "edt_Serie", "edt_Ano", "edt_NotaF" })
        EXPECT_EQ(vcl::color(w(name)), kDesign) << name;
    for (const char *name : { "edt_Protocolo", "edt_Status", "edt_Data", "edt_Mensagem" }) {
        EXPECT_FALSE(w(name)->isEnabled()) << name;
        EXPECT_EQ(vcl::color(w(name)), kSaida) << name;
        EXPECT_TRUE(w(name)->alignment() & Qt::AlignHCenter) << name;
    }
    // The base form's item, product and totals fields are all there, all hidden.
    for (const char *name : { "edt_Loja", "edt_Cst", "edt_VlDeson", "edt_TotNota" })
        EXPECT_FALSE(w(name)->isVisible()) << name;
    EXPECT_FALSE(w<QComboBox>("cb_CstPisCof")->isVisible());
    EXPECT_EQ(
        w<QComboBox>("cb_CstPisCof")->currentText(), u"01-Base Calc=Vl.Alíq.Normal (Cumul./Não Cumul.)"_s);

    for (const auto &[name, caption] :
        { std::pair { "Btc1", u"Assina e Envia"_s }, std::pair { "Btc3", u"Retorna"_s } }) {
        TColorButton *b = w<TColorButton>(name);
        EXPECT_EQ(b->text(), caption);
        EXPECT_TRUE(b->isVisible());
        EXPECT_EQ(b->BackColor(), QColor(184, 226, 215));
        // The text colour is compared with the form's palette and not with a fixed value, so it
        // holds under any desktop theme.
        EXPECT_EQ(b->ForeColor(), form->palette().color(QPalette::WindowText));
        EXPECT_EQ(b->HoverColor(), QColor(230, 242, 255));
        EXPECT_EQ(b->font().family(), u"Arial"_s);
        EXPECT_EQ(b->font().pixelSize(), 12);
    }
}

TEST_F(Form, YearOfTodayWhenShown)
{
    rtl::Clock::setFixed(QDateTime(QDate(2024, 3, 9), QTime(9, 0)));
    // The fixed clock is shared by the whole process; the guard resets it however the test ends,
    // so later tests see the real time.
    const auto reset = qScopeGuard([] { rtl::Clock::reset(); });
    // The form from SetUp was shown before the clock was fixed, so a new one has to be opened to
    // pick up 2024.
    abrir();
    EXPECT_EQ(w("edt_Ano")->text(), u"2024"_s);
}

TEST_F(Form, EnterZeroFillsTheFieldAndMovesOn)
{
    // Each row names the field, the keys typed, the text after Enter and the widget that then has
    // the focus. The order of travel is first note, series, year, last note, send button.
    const struct
    {
        const char *edit;
        const char *typed;
        const char *after;
        const char *next;
    } casos[] = {
        { "edt_Nota", "12", "000000012", "edt_Serie" }, { "edt_Serie", "1", "001", "edt_Ano" },
        { "edt_Ano", "24", "0024", "edt_NotaF" }, // zeros, not the century
        { "edt_NotaF", "1234567890", "123456789", "Btc1" }, // typing stops at 9 characters
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.edit);
        // digita() sets the focus itself, so a row does not depend on where the previous one
        // ended.
        digita(c.edit, QLatin1String(c.typed));
        QTest::keyClick(w(c.edit), Qt::Key_Return);
        EXPECT_EQ(w(c.edit)->text(), QLatin1String(c.after));
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.next));
    }
}

TEST_F(Form, KeysOfTheEditsAndTheirColours)
{
    vcl::Edit *nota = w("edt_Nota");
    vcl::Edit *serie = w("edt_Serie");
    EXPECT_EQ(vcl::color(serie), kDesign);
    nota->setFocus();
    QTest::keyClicks(nota, u"1a2"_s); // letters are refused
    EXPECT_EQ(nota->text(), u"12"_s);
    EXPECT_EQ(vcl::color(nota), kEntrada);

    // The caret keys and Delete never reach the edit; Backspace does.
    QTest::keyClick(nota, Qt::Key_Home);
    // Had Home moved the caret to the front, Delete would have taken the "1" and left "2".
    QTest::keyClick(nota, Qt::Key_Delete);
    EXPECT_EQ(nota->text(), u"12"_s);
    // Backspace removes the "2", which also shows that the caret is still at the end; from the
    // front it would have removed nothing.
    QTest::keyClick(nota, Qt::Key_Backspace);
    EXPECT_EQ(nota->text(), u"1"_s);

    // Up and Down leave the focus where it is; Right goes to the next field and Left returns to
    // the previous one.
    QTest::keyClick(nota, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), nota);
    QTest::keyClick(nota, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), nota);
    QTest::keyClick(nota, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), serie);
    EXPECT_EQ(vcl::color(nota), kSaida);
    EXPECT_EQ(vcl::color(serie), kEntrada);
    // Right moves on without the zero fill, which belongs to Enter.
    EXPECT_EQ(nota->text(), u"1"_s);
    QTest::keyClick(serie, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), nota);
    EXPECT_EQ(vcl::color(serie), kSaida);
}

// Closing the form ends the program: only "Retorna" and the window's close
// button do it, never an Escape typed in a field or on a button.
TEST_F(Form, EscapeDoesNotCloseTheForm)
{
    for (const char *name : { "edt_Nota", "Btc1", "Btc3" }) {
        SCOPED_TRACE(name);
        // Looked up as plain QWidget because the names cover both edits and buttons.
        QWidget *alvo = w<QWidget>(name);
        alvo->setFocus();
        QTest::keyClick(alvo, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible());
        // Closing through "Retorna" clears this variable, so its value shows that no closing took
        // place, not just that the window is still visible.
        EXPECT_EQ(frmNFeInutilizacao, form.get());
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(Form, AnsweringNoChangesNothing)
{
    digita("edt_Nota", u"5"_s);
    digita("edt_NotaF", u"7"_s);
    digita("edt_Serie", u"2"_s);
    // Compared with the fields after the answer, so the check does not depend on what they hold at
    // first.
    const QStringList antes = resultado();
    dialogs.confirmAnswers = { false };
    QTest::mouseClick(w<TColorButton>("Btc1"), Qt::LeftButton);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].kind, RecordingDialogs::Shown::Confirm);
    EXPECT_EQ(dialogs.shown[0].text, u"Confirma Anular a numeração dessa Nota ?"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Confirmação"_s);
    EXPECT_EQ(resultado(), antes);
    // The text is still as typed: clicking the button does not fill the field with zeros, as Enter
    // would.
    EXPECT_EQ(w("edt_Nota")->text(), u"5"_s);
    EXPECT_EQ(pedidos(), 0);
    EXPECT_FALSE(QDir(pf.cancelados()).exists()); // not even the configuration was read
}

TEST_F(Form, AcceptedThenRefusedRequest)
{
    // Gerenciador's cancellation event, waiting in the shared folder to be filed.
    ASSERT_TRUE(QDir().mkpath(pf.cancelados()));
    // The name ends in an upper-case ".XML" and not in "-ped-inu.xml", so the file can be told
    // from the ones the request saves in the same folder.
    const QString evento
        = u"11011133260111222333000181650010000001231000001234"_s + u"01-procEventoNFe.XML"_s;
    ASSERT_TRUE(writeFile(pf.cancelados() + u'/' + evento, "<procEventoNFe/>"));

    envia(u"12"_s, u"15"_s);
    // A failed request shows its reason only in the dialogs, so their texts are added to the
    // failure message. The assertion is fatal because the next line takes the first element.
    ASSERT_EQ(sim.invalidated().size(), 1) << dialogs.texts().join(u" | "_s).toStdString();
    const sefazsim::InvalidatedRange faixa = sim.invalidated()[0];
    EXPECT_EQ(faixa.cnpj, TestPki::shared().cnpj);
    EXPECT_EQ(faixa.mod, u"65"_s);
    // The form holds a four-digit year, while the request carries its last two digits.
    EXPECT_EQ(faixa.ano, rtl::Now().toString(u"yy"_s));
    EXPECT_EQ(faixa.serie, 1);
    EXPECT_EQ(faixa.first, 12);
    EXPECT_EQ(faixa.last, 15);
    const QByteArray pedido = sim.requests(Service::Inutilizacao)[0].message;
    EXPECT_TRUE(pedido.contains("<cUF>33</cUF>")) << pedido.toStdString(); // RJ, from UF_Destino
    EXPECT_TRUE(pedido.contains("<xJust>Rejeitada pelo Fisco - SEFAZ</xJust>"));
    // The file's TipoAbiente of 1 becomes tpAmb 2, the homologation environment, which is also the
    // one writeServicos() fills in.
    EXPECT_TRUE(pedido.contains("<tpAmb>2</tpAmb>"));

    EXPECT_EQ(w("edt_Status")->text(), u"102"_s);
    // The field shows at most the first 15 characters of the protocol number.
    EXPECT_EQ(w("edt_Protocolo")->text(), faixa.nProt.left(15));
    EXPECT_FALSE(w("edt_Protocolo")->text().isEmpty());
    EXPECT_TRUE(QRegularExpression(u"^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"_s)
                    .match(w("edt_Data")->text())
                    .hasMatch())
        << w("edt_Data")->text().toStdString();
    EXPECT_EQ(w("edt_Mensagem")->text(), u"Inutilizacao de numero homologado"_s);
    // The label keeps the sending text after the reply has arrived.
    EXPECT_EQ(w<QLabel>("lblStatus")->text(), u"Enviando pedido de Inutilização..."_s);

    // The confirmation, the component's own summary, the closing message.
    ASSERT_EQ(dialogs.shown.size(), 3) << dialogs.texts().join(u" | "_s).toStdString();
    EXPECT_EQ(dialogs.shown[1].caption, u"Resposta da SEFAZ"_s);
    EXPECT_TRUE(dialogs.shown[1].text.contains(u"Status Código: 102"_s));
    EXPECT_EQ(dialogs.shown[2].text, u"Pressione ENTER p/Encerrar"_s);
    EXPECT_EQ(dialogs.shown[2].caption, u"Inutilização"_s);
    // The request's files were saved and removed; Gerenciador's stays.
    EXPECT_EQ(pf.filesIn(pf.cancelados()), QStringList { evento });
    EXPECT_TRUE(w<TColorButton>("Btc1")->isEnabled());
    EXPECT_TRUE(w<TColorButton>("Btc3")->isEnabled());
    EXPECT_FALSE(w<QProgressBar>("img_Aguarde")->isVisible());

    // A refusal: SEFAZ's reason up to its bracket, an empty protocol, the
    // status and date of the approval left standing, the request's files kept.
    const QStringList primeira = resultado();
    // Emptied so that the last dialog checked below belongs to the second request.
    dialogs.clear();
    // Queued before envia(), because the simulator answers while the click is still running.
    sim.push(Service::Inutilizacao,
        Step::refuse(241, u"Rejeicao: Um numero da faixa ja foi utilizado [nNF:20]"_s));
    envia(u"20"_s, u"22"_s);
    // The text is cut right before the "[", so the blank in front of it stays at the end.
    EXPECT_EQ(w("edt_Mensagem")->text(), u"ERR.Rejeicao: Um numero da faixa ja foi utilizado "_s);
    EXPECT_EQ(w("edt_Protocolo")->text(), QString());
    EXPECT_EQ(w("edt_Status")->text(), primeira[1]);
    EXPECT_EQ(w("edt_Data")->text(), primeira[2]);
    EXPECT_EQ(dialogs.texts().last(), u"Pressione ENTER p/Encerrar"_s);
    const QStringList ficaram = pf.filesIn(pf.cancelados());
    // Three files are the event plus two of this request, one of them the "-ped-inu.xml"; those of
    // the first request were already removed.
    EXPECT_EQ(ficaram.size(), 3) << ficaram.join(u" "_s).toStdString();
    EXPECT_TRUE(ficaram.contains(evento));
    EXPECT_EQ(ficaram.filter(u"-ped-inu.xml"_s).size(), 1);
}

TEST_F(Form, InputThatIsNotANumberFailsBeforeSefaz)
{
    // The last note number stays empty, while the first is valid.
    envia(u"12"_s, QString());
    EXPECT_EQ(pedidos(), 0);
    // Only the prefix is checked; it marks a failure, here one that arises before anything is
    // sent.
    EXPECT_TRUE(w("edt_Mensagem")->text().startsWith(u"ERR."_s)) << w("edt_Mensagem")->text().toStdString();
    EXPECT_EQ(w("edt_Protocolo")->text(), QString());
    EXPECT_EQ(w("edt_Status")->text(), QString());
    EXPECT_EQ(dialogs.texts().last(), u"Pressione ENTER p/Encerrar"_s);
}

TEST_F(Form, TimeOutIsShownAsAFailure)
{
    // The delay has to exceed the 5000 ms limit that the form applies; this test therefore takes
    // at least that long.
    sim.push(Service::Inutilizacao, Step::delay(7000));
    envia(u"30"_s, u"31"_s);
    // The failure text goes to the same message field as a SEFAZ refusal, with the same "ERR."
    // prefix.
    const QString texto = w("edt_Mensagem")->text();
    EXPECT_TRUE(texto.startsWith(u"ERR.TimeOut"_s)) << texto.toStdString();
    EXPECT_TRUE(texto.contains(u"5000 ms"_s)) << texto.toStdString(); // 3500 in the file, 5000 applied
    EXPECT_EQ(w("edt_Protocolo")->text(), QString());
    // No clean-up after a failure: the request stays in the save folder.
    EXPECT_EQ(pf.filesIn(pf.cancelados()).filter(u"-ped-inu.xml"_s).size(), 1);
    EXPECT_EQ(dialogs.texts().last(), u"Pressione ENTER p/Encerrar"_s);
}

TEST_F(Form, SettingsThatCannotBeReadSendNothing)
{
    // set() replaces the schemas entry with a folder that does not exist. The form is already
    // open, so this works only because the file is read when sending.
    ASSERT_TRUE(
        pf.writeConfig(configuracaoDaLoja().set(u"NFCe"_s, u"Pasta_Schemas"_s, pf.path() + u"semschemas"_s)));
    envia(u"12"_s, u"15"_s);
    EXPECT_EQ(pedidos(), 0);
    // The first dialog is the confirmation and is skipped. Comparing the rest exactly also shows
    // that this path ends without the usual "Pressione ENTER" message.
    EXPECT_EQ(dialogs.texts().mid(1),
        (QStringList { u"Pasta de Schemas não Encontrada "_s + pf.path() + u"semschemas"_s,
            u"Crie a Pasta e Coloque os Schemas da NFe na mesma"_s,
            u"Não foi Possível Ler as Configurações de Emissão"_s, u"Tente Novamente, por Gentileza"_s }));
    EXPECT_EQ(dialogs.shown.last().caption, u"Lendo Configurações do Emissor"_s);
    // Unlike a failed request, unreadable settings put no "ERR." text in the message field.
    EXPECT_EQ(resultado(), (QStringList { QString(), QString(), QString(), QString() }));
    EXPECT_TRUE(w<TColorButton>("Btc1")->isEnabled());
    EXPECT_TRUE(w<TColorButton>("Btc3")->isEnabled());
    EXPECT_FALSE(w<QProgressBar>("img_Aguarde")->isVisible());
}

// The request waits in a local event loop: nothing the user does meanwhile may
// start a second request or close the form under it.
TEST_F(Form, NeitherButtonNorCloseActsWhileTheRequestRuns)
{
    // Long enough for the timer at 300 ms to fall inside the wait, yet well below the 5000 ms
    // limit, so the request still succeeds.
    sim.push(Service::Inutilizacao, Step::delay(1500));
    struct
    {
        bool ran = false;
        // Each value starts as the opposite of what is expected, so a check fails if the timer
        // never fires.
        bool envia = true, retorna = true, aguarde = false, visivel = false;
    } meio;
    // Runs inside the form's local event loop while envia() is still blocked. It only records what
    // it sees; the checks follow once the request is over.
    QTimer::singleShot(300, form.get(), [&] {
        meio.ran = true;
        meio.envia = w<TColorButton>("Btc1")->isEnabled();
        meio.retorna = w<TColorButton>("Btc3")->isEnabled();
        meio.aguarde = w<QProgressBar>("img_Aguarde")->isVisible();
        // A ready "yes" would let a second confirmation through, so a repeated send would show up
        // in the counts below.
        dialogs.confirmAnswers.append(true);
        // click() does nothing on a disabled button, so these two calls rest on the buttons being
        // disabled. close() does not go through a button and needs the form's own refusal.
        w<TColorButton>("Btc1")->click();
        w<TColorButton>("Btc3")->click();
        form->close();
        meio.visivel = form->isVisible();
    });
    envia(u"40"_s, u"41"_s);
    ASSERT_TRUE(meio.ran);
    EXPECT_FALSE(meio.envia);
    EXPECT_FALSE(meio.retorna);
    EXPECT_TRUE(meio.aguarde);
    EXPECT_TRUE(meio.visivel);
    EXPECT_EQ(pedidos(), 1);
    EXPECT_EQ(w("edt_Status")->text(), u"102"_s);
    // Counts the questions only, since the summary and the closing message are recorded in the
    // same list.
    EXPECT_EQ(
        std::count_if(dialogs.shown.cbegin(), dialogs.shown.cend(),
            [](const RecordingDialogs::Shown &s) { return s.kind == RecordingDialogs::Shown::Confirm; }),
        1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(frmNFeInutilizacao, form.get());

    // Afterwards "Retorna" closes the form and clears its variable.
    QTest::mouseClick(w<TColorButton>("Btc3"), Qt::LeftButton);
    // The fixture still owns the form, so it can be queried after closing; closing hides it and
    // does not delete it.
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(frmNFeInutilizacao, nullptr);
}

TEST_F(Form, ProgressLabelFollowsTheComponent)
{
    QLabel *status = w<QLabel>("lblStatus");
    // The status is set directly on the component, so the label is tested without sending
    // anything.
    form->ACBrNFe1.setStatus(stNFeStatusServico);
    EXPECT_EQ(status->text(), u"Verificando Status do servico..."_s);
    form->ACBrNFe1.setStatus(stNFeConsulta);
    EXPECT_EQ(status->text(), u"Verificando Status do servico..."_s);
    form->ACBrNFe1.setStatus(stIdle);
    // Going idle does not clear the label: the last text stays until another status replaces it.
    EXPECT_EQ(status->text(), u"Verificando Status do servico..."_s);
    form->ACBrNFe1.setStatus(stNFeEvento);
    EXPECT_EQ(status->text(), u"Enviando Evento..."_s);
    // The base form's own label is left alone.
    EXPECT_EQ(w<QLabel>("lbl_MensagemNFe")->text(), u"< Consulta NFe Sefaz >"_s);
}

} // namespace
