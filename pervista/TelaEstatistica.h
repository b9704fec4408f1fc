#pragma once

#include "foundation/FormPadrao.h"

#include <memory>

class TObjetoIni;

namespace vcl {
class ClickableImage;
}

// Pervista's main menu: a window of pictures, each of which opens one query or
// editor form modally, clears Gerenciador's event log, or ends the program.
// Its creation handler sets up what every other form of the program shares:
// the configuration object, the payment-type table and the master files'
// scrambler tables.
//
// A form unit of pervista/ is opened by its picture as soon as its files exist:
// its header declares the form class with a constructor that takes the owner
// (explicit TForm(QWidget *AOwner)). Until then its picture says the form is
// not available yet.
class TMenu_Estatistica final : public TFormBase
{
    Q_OBJECT

public:
    explicit TMenu_Estatistica(QWidget *parent = nullptr);
    ~TMenu_Estatistica() override;

    void FormCreate(QObject *Sender);

    void imgEstatisticasClick();
    void img2Click();
    void img3Click();
    void img4Click();
    void img5Click();
    void img6Click();
    void img7Click();
    void img8Click();
    void img9Click();
    void imgConfClick();
    void imgConsultaNFCeClick();
    void imgConsultaPDVsClick();
    void imgEANClick();
    void imgFinalizadorasClick();
    void imgOperadoresClick();
    void imgPDVClick();
    void imgPermissoesClick();
    void imgXMLsClick();

    // The text a picture shows while its form is not part of the program yet.
    static const QString NaoDisponivel;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // Creates the form with the menu as owner, shows it modally and releases
    // it when it returns, also when its creation or display raises.
    template <class Form> void Abre();
    void naoDisponivel(const char *picture);

    std::unique_ptr<TObjetoIni> m_objetoIni;
};

// The main form of the running program.
extern TMenu_Estatistica *Menu_Estatistica;
