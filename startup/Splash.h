#pragma once
// The start-up of the program: the About form shown as a splash while the
// long-lived objects are created, and the sequence that creates them in
// order (the data module, the sale screen, the login form).

#include <QPointer>
#include <QWidget>

#include "core/InicioTurno.h"
#include "core/FuncoesConsulta.h"
#include "core/RestauracaoVenda.h"

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class TDModulo;
class TManutencaoInventario;
class TPrincipal;
class ITelasRecebimento;
class IPreVisualizacaoDanfe;

// The About form "Sobre", used only as the start-up splash: borderless,
// 622 x 363, centred on the screen, a picture over the whole form with the
// program name "KELV100" and, in red, "Versão 1.0". It frees itself when it
// closes.
class TfrmSobre : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSobre(QWidget* pai = nullptr);

    // Shows the form and paints it at once (before the long creation steps).
    void Configura();
    // Closes the form.
    void BitBtn1Click();

    QLabel* Image1 = nullptr;     // the picture
    QLabel* lblNome = nullptr;    // "KELV100"
    QLabel* lblVersao = nullptr;  // "Versão 1.0"
    QLabel* lblModulos = nullptr; // optional modules, hidden
};

// The long-lived objects of the program, created by `arrancar` in order and
// kept until the process ends. The globals DModulo and Principal point at
// them while they live; the destructor uninstalls and frees them (tests build
// a fresh one each time).
class TPrograma {
public:
    // Creates the login form (the last step of the creation); the form is
    // not owned (it frees itself when it closes). nullptr: no login (checks
    // run from scripts).
    using CriarLogin = std::function<QDialog*()>;

    TPrograma();
    ~TPrograma();
    TPrograma(const TPrograma&) = delete;
    TPrograma& operator=(const TPrograma&) = delete;

    // The program block's creation, in this order, with the splash on screen:
    //   1. the application's title becomes "KELV_100";
    //   2. the data module DModulo is created, and the inventory maintenance
    //      installed for the sale screen;
    //   3. the sale screen Principal is created and its FormCreate runs; when
    //      it fails to connect to the database start-up ends here: false,
    //      no login form, the splash gone;
    //   4. the login form is created by `criarLogin` (not shown: the caller
    //      shows the sale screen and runs the login);
    //   5. the splash is closed.
    // An exception outside the forms' own creation steps passes to the
    // caller, the splash closed.
    bool arrancar(const CriarLogin& criarLogin);

    TDModulo* modulo() const { return modulo_.get(); }
    TPrincipal* principal() const { return principal_.get(); }
    QDialog* login() const { return login_.data(); }

private:
    std::unique_ptr<TDModulo> modulo_;
    std::unique_ptr<TManutencaoInventario> manutencao_;
    std::unique_ptr<TPrincipal> principal_;
    // The restore of an unfinished sale the login runs (the mirror files).
    std::unique_ptr<IRestauracaoVenda> restauracao_;
    // The turnstile folder the login reads (Configuracao.dsCaminhoCatraca).
    std::unique_ptr<ICaminhoCatraca> caminhoCatraca_;
    // The duplicata report the sale screen offers after a store-credit sale.
    std::unique_ptr<IRelatorioDuplicatas> relatorioDuplicatas_;
    // The receivables screens of the "Outras opções" menu.
    std::unique_ptr<ITelasRecebimento> telasRecebimento_;
    std::unique_ptr<IPreVisualizacaoDanfe> previaDanfe_;
    QPointer<QDialog> login_;
};
