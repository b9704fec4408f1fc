// The frame of the query forms as the forms built on it use it: the day-folder
// check and the look of a form without a picture behind it.
#include "pervista/FormConsulta.h"

#include "pervista/tests/forms/FormTeste.h"

using namespace Qt::StringLiterals;

namespace {

// A query that only checks its entry and its day.
class TConsultaTeste final : public TFormConsulta
{
public:
    explicit TConsultaTeste(QWidget *AOwner)
        : TFormConsulta(AOwner, opcoes())
    {
    }
    static Opcoes opcoes()
    {
        Opcoes o;
        o.caption = u" Teste"_s;
        return o;
    }
    void Color_AcessoClick() override
    {
        if (ConfereEntrada() && ConferePastaDia(Dia()))
            ++consultas;
    }
    int consultas = 0;
};

using FormConsulta = ConsultaTeste<TConsultaTeste>;

TEST_F(FormConsulta, AQueryOfADayWithoutFolderIsTold)
{
    consulta(u"120824"_s, u"001"_s);
    esperaMensagem(u"Não Encontrei Movimento na Data"_s, u"Movimentação da Data"_s);
    EXPECT_EQ(focado(), get("edtData"));
    EXPECT_EQ(form().consultas, 0);

    dia(u"240812"_s);
    consulta(u"120824"_s, u"001"_s);
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(form().consultas, 1);
}

TEST_F(FormConsulta, ColoursOfAPlainQueryForm)
{
    EXPECT_EQ(form().palette().color(QPalette::Window), QColor(190, 216, 215));
    // Until the field is first entered (the date field is entered as the form opens).
    EXPECT_EQ(vcl::color(get("edtPDV")), QColor(203, 228, 254));
    EXPECT_EQ(get<TColorButton>("Color_Acesso")->BackColor(), QColor(168, 226, 255));
    EXPECT_EQ(get<TColorButton>("Color_Acesso")->ForeColor(), QColor(73, 118, 114));
    EXPECT_EQ(get<TColorButton>("Color_Acesso")->HoverColor(), QColor(252, 251, 194));
    EXPECT_EQ(grade()->palette().color(QPalette::Base), QColor(211, 244, 250));
    EXPECT_EQ(grade()->defaultRowHeight(), 30);
    EXPECT_EQ(grade()->fixedCols(), 0);
}

} // namespace
