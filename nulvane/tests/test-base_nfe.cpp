// The NF-e base form on its own: its design, and its item routines working on
// the item fields through the form.
#include "nulvane/Base_NFe.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "foundation/ColorButton.h"
#include "platform/vcl/Edit.h"
#include "platform/vcl/StringGrid.h"
#include "testing/dialogs/RecordingDialogs.h"

using namespace Qt::StringLiterals;

// Checks the NF-e base form as one fresh, shown window per test, with no network involved. One
// test reads the state the design leaves behind; the other types into the item fields, calls the
// form's routines and reads the same fields back, so its steps build on each other. Message boxes
// land in the recorder instead of blocking the run. PrintTo sits in the global namespace so that
// gtest finds it for QString by argument-dependent lookup and prints readable text.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class Base : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form has to be shown first: isVisible() is false for every child of a hidden window,
        // so the hidden-label check would prove nothing.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    vcl::Edit *e(const char *name) { return form.findChild<vcl::Edit *>(QLatin1String(name)); }

    // Declared before the form, so the recorder is in place while the form is built and is
    // destroyed after it.
    RecordingDialogs dialogs;
    TBaseNFe form;
};

TEST_F(Base, DesignedWithItsComponentAndDisabledFields)
{
    EXPECT_EQ(form.windowTitle(), u" Form Base NFe"_s);
    EXPECT_EQ(form.size(), QSize(1190, 426));
    EXPECT_EQ(form.font().family(), u"Tahoma"_s);
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.ACBrNFe1.Configuracoes.WebServices.UF.value(), u"SP"_s);
    EXPECT_EQ(form.ACBrNFe1.Configuracoes.Geral.SSLLib, libNone);
    EXPECT_EQ(form.findChild<QLabel *>(u"lbl_MensagemNFe"_s)->text(), u"< NFe de Venda de Mercadorias >"_s);
    EXPECT_FALSE(form.findChild<QLabel *>(u"lbl_Certificado"_s)->isVisible());
    EXPECT_FALSE(form.findChild<TColorButton *>(u"Btc_Financeiro"_s)->isEnabled());
    // Disabled in the design, recoloured at creation.
    for (const char *name : { "edt_Cst", "edt_VlDeson", "edt_TotNota", "edt_Loja" }) {
        ASSERT_NE(e(name), nullptr) << name;
        EXPECT_FALSE(e(name)->isEnabled()) << name;
        EXPECT_EQ(vcl::color(e(name)), QColor(234, 249, 255)) << name;
    }
    EXPECT_EQ(form.CstIpi(u"52"_s), u"Saída Isenta"_s);
}

TEST_F(Base, ItemRoutinesWorkOnTheFields)
{
    // A single digit is padded in the field to "02" even though the code is then refused with a
    // message.
    EXPECT_FALSE(form.Verifica_Cst(u"2"_s));
    EXPECT_EQ(e("edt_Cst")->text(), u"02"_s);
    EXPECT_EQ(dialogs.texts(), QStringList { u"Código Inválido para CST"_s });
    EXPECT_TRUE(form.Verifica_Cst(u"20"_s));
    EXPECT_EQ(e("edt_DescCst")->text(), u"Tributada c/Redução de Base"_s);

    e("edt_VlItemLiq")->setText(u"100"_s);
    e("edt_PerIcms")->setText(u"18"_s);
    e("edt_RedBc")->setText(u"33,33"_s);
    form.CalcDesoneracao();
    // The figures agree with 100 less 33,33 % = 66,67 as base, 18 % of it = 12,00 as tax, and the
    // 6,00 of relieved tax divided by 0,82 = 7,32.
    EXPECT_EQ(e("edt_VlDeson")->text(), u"7,32"_s);
    EXPECT_EQ(e("edt_Bicms")->text(), u"66,67"_s);
    EXPECT_EQ(e("edt_VlIcms")->text(), u"12"_s);

    vcl::StringGrid grid;
    grid.setColCount(24);
    grid.setRowCount(3);
    grid.setCell(13, 2, u"100"_s);
    grid.setCell(14, 2, u"18"_s);
    grid.setCell(15, 2, u"33,33"_s);
    // Cells are addressed column first: the inputs are columns 13 to 15 of row 2 and the result
    // goes to column 17 of that row, leaving row 1 untouched.
    form.CalcDesoneracao2(rtl::Currency(), 2, &grid);
    EXPECT_EQ(grid.cell(17, 2), u"7,32"_s);
    EXPECT_EQ(grid.cell(17, 1), QString());

    form.ZeraSt();
    EXPECT_EQ(e("edt_ModBcSt")->text(), u"4"_s);
    form.LimpaCampos();
    EXPECT_EQ(e("edt_Cst")->text(), QString());
    EXPECT_EQ(e("edt_VlDeson")->text(), QString());
    EXPECT_EQ(e("edt_DescCst")->text(), u"Tributada c/Redução de Base"_s);

    // The base display shows the sending text for the status query too.
    form.ACBrNFe1.setStatus(stNFeConsulta);
    EXPECT_EQ(form.findChild<QLabel *>(u"lbl_MensagemNFe"_s)->text(), u"Enviando dados da NFe..."_s);
}

} // namespace
