// The operator badge on screen: the names listed, the password shown as an
// EAN-13 barcode read back by the symbology's rules, and the badge printed to
// a PDF whose page holds the bars and the name where the badge puts them.
#include "pervista/CodigoBarras.h"

#include "pervista/tests/forms/EditoresTeste.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/GuardedApplication.h"
#include "platform/vcl/Printer.h"
#include "testing/ean13/LeitorEan13.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

QString registro(const QString &senha, QChar funcao, const QString &nome, QChar status = u'A')
{
    return QString(15, u'0') + senha + funcao + nome.leftJustified(30, u' ') + status;
}

// Runs a tool of the PDF utilities and gives its standard output.
QByteArray executa(const QString &programa, const QStringList &argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    EXPECT_TRUE(processo.waitForFinished(60000)) << qPrintable(programa);
    EXPECT_EQ(processo.exitCode(), 0)
        << qPrintable(programa) << processo.readAllStandardError().toStdString();
    return processo.readAllStandardOutput();
}

class CodigoBarrasTest : public EditoresTeste
{
protected:
    void SetUp() override
    {
        EditoresTeste::SetUp();
        grava(gravacao() + u"OpeSup.Cnf"_s,
            embaralhado({ registro(u"4006381333931"_s, u'O', u"ANA PAULA"_s),
                registro(u"1111111111116"_s, u'S', u"CARLOS"_s, u'N'),
                registro(u"9780201379624"_s, u'G', u"BRUNO LIMA"_s),
                registro(u"5901234123457"_s, u'D', u"DORA MAIA"_s, u'N'),
                registro(u"2614150912052"_s, u'D', u"DORA MAIA"_s),
                registro(u"4006381333932"_s, u'O', u"EVA NUNES"_s) }));
    }

    void TearDown() override
    {
        vcl::setPrinter(nullptr);
        EditoresTeste::TearDown();
    }

    void abre()
    {
        form = std::make_unique<TCodigo_Barras>();
        mostra(*form);
        lista = controle<QComboBox>(*form, "cbSelecao");
        figura = controle<QLabel>(*form, "imgCodigoBarras");
        visualizar = controle<QAbstractButton>(*form, "Color_Acesso");
        imprimir = controle<QAbstractButton>(*form, "ColorButton1");
    }

    // The digits of the barcode on screen, read back from its bitmap.
    std::optional<QString> digitosNaTela() const
    {
        const QImage barras = figura->pixmap().toImage();
        EXPECT_EQ(barras.size(), QSize(196, 58));
        return LeitorEan13::Digitos(LeitorEan13::Modulos(barras, 29, 2));
    }

    void mostraBarras(const QString &nome)
    {
        lista->setCurrentIndex(lista->findText(nome.leftJustified(30, u' ')));
        ASSERT_GE(lista->currentIndex(), 0) << qPrintable(nome);
        clica(*form, "Color_Acesso");
    }

    std::unique_ptr<TCodigo_Barras> form;
    QComboBox *lista = nullptr;
    QLabel *figura = nullptr;
    QAbstractButton *visualizar = nullptr;
    QAbstractButton *imprimir = nullptr;
};

TEST_F(CodigoBarrasTest, ListsTheActivePeopleOfEveryFunction)
{
    abre();
    EXPECT_EQ(form->windowTitle(), u" Gerar Código Operadores / Supervisores / Técnicos"_s);
    EXPECT_EQ(form->size(), QSize(418, 313));
    EXPECT_EQ(controle<QLabel>(*form, "lbl3")->text(), u"Selecione o Operador / Supervisor / Técnico"_s);
    EXPECT_EQ(lista->geometry(), QRect(6, 34, 405, 26));
    EXPECT_EQ(figura->geometry(), QRect(113, 64, 196, 64));
    EXPECT_EQ(visualizar->text(), u"Visualizar"_s);
    EXPECT_EQ(visualizar->geometry(), QRect(113, 279, 93, 24));
    EXPECT_EQ(imprimir->text(), u"Imprimir"_s);
    EXPECT_EQ(controle<QAbstractButton>(*form, "ColorButton2")->text(), u"Fechar"_s);
    EXPECT_FALSE(controle<vcl::Edit>(*form, "edtEan")->isVisible());
    EXPECT_FALSE(controle<vcl::Edit>(*form, "edtNome")->isVisible());

    QStringList nomes;
    for (int i = 0; i < lista->count(); ++i)
        nomes << lista->itemText(i);
    EXPECT_EQ(nomes,
        (QStringList { u"ANA PAULA"_s.leftJustified(30), u"BRUNO LIMA"_s.leftJustified(30),
            u"DORA MAIA"_s.leftJustified(30), u"EVA NUNES"_s.leftJustified(30) }));
    EXPECT_EQ(lista->currentIndex(), 0);
    EXPECT_TRUE(visualizar->isEnabled());
    EXPECT_FALSE(imprimir->isEnabled());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(CodigoBarrasTest, ShowsThePasswordAsItsBarcode)
{
    abre();
    mostraBarras(u"ANA PAULA"_s);
    EXPECT_EQ(digitosNaTela(), u"4006381333931"_s);
    EXPECT_EQ(LeitorEan13::DigitoVerificador(u"400638133393"_s), u'1');
    EXPECT_EQ(controle<vcl::Edit>(*form, "edtEan")->text(), u"04006381333931"_s);
    EXPECT_EQ(controle<vcl::Edit>(*form, "edtNome")->text(), u"ANA PAULA"_s.leftJustified(30));
    EXPECT_FALSE(visualizar->isEnabled());
    EXPECT_TRUE(imprimir->isEnabled());

    // Another name changes neither button: the badge is printed first.
    lista->setCurrentIndex(1);
    EXPECT_FALSE(visualizar->isEnabled());
    EXPECT_TRUE(imprimir->isEnabled());
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(CodigoBarrasTest, TheBarcodeIsOfTheFirstRecordOfTheName)
{
    struct Caso
    {
        QString nome, senha;
    } const casos[] = {
        // An inactive record of the same name stands first: its password is shown.
        { u"DORA MAIA"_s, u"5901234123457"_s },
        // A last digit that is no check digit is encoded as it is.
        { u"EVA NUNES"_s, u"4006381333932"_s },
    };
    for (const Caso &c : casos) {
        abre();
        mostraBarras(c.nome);
        EXPECT_EQ(digitosNaTela(), c.senha) << qPrintable(c.nome);
    }
}

TEST_F(CodigoBarrasTest, PrintsTheBarsFourTimesTheirSizeAndTheNameBelow)
{
    const QString pdf = raiz() + u"cracha.pdf"_s;
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(pdf);
    impressora.setResolution(300);
    impressora.setFullPage(true);
    vcl::setPrinter(&impressora);

    abre();
    mostraBarras(u"BRUNO LIMA"_s);
    clica(*form, "ColorButton1");
    EXPECT_TRUE(visualizar->isEnabled());
    EXPECT_FALSE(imprimir->isEnabled());
    EXPECT_TRUE(dialogs.shown.isEmpty());
    ASSERT_TRUE(QFile::exists(pdf));

    // The page at the printer's own resolution: one pixel a printer pixel.
    executa(u"pdftoppm"_s, { u"-r"_s, u"300"_s, u"-png"_s, u"-singlefile"_s, pdf, raiz() + u"pagina"_s });
    const QImage pagina(raiz() + u"pagina.png"_s);
    ASSERT_FALSE(pagina.isNull());
    auto escuro = [&](int x, int y) { return qGray(pagina.pixel(x, y)) < 128; };
    // 784 x 232 from (10, 10): the 3-pixel margins become 12, each module 8.
    const int primeira = 10 + 4 * 3;
    const int ultima = 10 + 4 * (3 + 95 * 2) - 1;
    EXPECT_TRUE(escuro(primeira + 1, 10));
    EXPECT_FALSE(escuro(primeira + 1, 9));
    EXPECT_TRUE(escuro(primeira + 1, 10 + 232 - 1));
    // The rasteriser may darken the one pixel row that the edge touches.
    EXPECT_FALSE(escuro(primeira + 1, 10 + 232 + 1));
    EXPECT_FALSE(escuro(primeira - 2, 100));
    EXPECT_TRUE(escuro(ultima - 1, 100));
    EXPECT_FALSE(escuro(ultima + 2, 100));
    EXPECT_EQ(LeitorEan13::Digitos(LeitorEan13::Modulos(pagina, 10 + 116, 8)), u"9780201379624"_s);

    // The name in 7-point type, its box's corner at (108, 240) printer pixels.
    const QString texto = QString::fromUtf8(executa(u"pdftotext"_s, { pdf, u"-"_s }));
    EXPECT_TRUE(texto.contains(u"BRUNO LIMA"_s)) << qPrintable(texto);
    const QString caixas = QString::fromUtf8(executa(u"pdftotext"_s, { u"-bbox"_s, pdf, u"-"_s }));
    const QRegularExpression palavra(u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                                     u"yMax=\"([\\d.]+)\">BRUNO</word>"_s);
    const QRegularExpressionMatch m = palavra.match(caixas);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(caixas);
    const double pontos = 72.0 / 300.0; // a printer pixel in points
    EXPECT_NEAR(m.captured(1).toDouble(), 108 * pontos, 1.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 240 * pontos, 2.0);
    const double altura = m.captured(4).toDouble() - m.captured(2).toDouble();
    EXPECT_GT(altura, 6.0);
    EXPECT_LT(altura, 10.0);
}

TEST_F(CodigoBarrasTest, APrinterThatCannotPrintIsToldByTheProgram)
{
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(raiz() + u"sem/pasta/cracha.pdf"_s);
    vcl::setPrinter(&impressora);
    abre();
    mostraBarras(u"ANA PAULA"_s);
    vcl::deliverGuarded([&] {
        form->ColorButton1Click();
        return true;
    });
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, QString::fromUtf8(vcl::kSemImpressora));
    // The buttons were swapped before the printer was asked.
    EXPECT_TRUE(visualizar->isEnabled());
    EXPECT_FALSE(imprimir->isEnabled());
}

TEST_F(CodigoBarrasTest, NobodyToShow)
{
    // The table vanished after the list was filled.
    abre();
    QFile::remove(gravacao() + u"OpeSup.Cnf"_s);
    clica(*form, "Color_Acesso");
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].text, u"CUIDADO: Operador/Sup/Técnico Não Encontrado"_s);
    EXPECT_EQ(dialogs.shown[0].caption, u"Exclusão de Registro"_s);
    EXPECT_TRUE(visualizar->isEnabled());
    EXPECT_FALSE(imprimir->isEnabled());

    // No table: an empty list without a message, and nothing to look up.
    dialogs.clear();
    abre();
    EXPECT_EQ(lista->count(), 0);
    clica(*form, "Color_Acesso");
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(figura->pixmap().isNull());

    // No write folder: told on opening and on looking up.
    ASSERT_TRUE(QDir(gravacao()).removeRecursively());
    abre();
    const QString aviso = u"CUIDADO: Pasta não Ativa "_s + gravacao() + u" Recorra a Configuração"_s;
    EXPECT_EQ(dialogs.texts(), QStringList { aviso });
    EXPECT_EQ(dialogs.shown[0].caption, u"ARQUIVO NÃO PODE SER GRAVADO"_s);
    EXPECT_EQ(lista->count(), 0);
}

} // namespace
