#pragma once
// Printer routines that belong to no single receipt: the cash drawer of every
// printer model, the judgement of a vendor-library result, the ABNT rounding,
// and the routines of the Daruma fiscal printer (ECF).
//
// Printer model texts (Principal.modeloImpressora): "ECFBEMATECH",
// "ECFDARUMA", "DARUMA", "EPSON", "BEMATECH", "ELGINI9", "SPOOLER",
// "ELGINVOX" or empty; compared whole and case-sensitively.

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/money/Currency.h"

struct TConfiguracoesPrincipal;
struct TTurno;
class TPdvPosPrinter;

namespace db {
class Conexao;
}

// Shown when a drawer call fails.
inline const QString MENSAGEM_ERRO_GAVETA = QStringLiteral(
    "Erro ao tentar acionar a gaveta, caso não exista gaveta eletrônica no caixa, desabilite nas configurações do "
    "sistema esta funcionalidade.");
inline const QString MENSAGEM_ERRO_IMPRESSORA_FISCAL =
    QStringLiteral("Ocorreu algum erro ao se comunicar com a Impressora Fiscal.");
inline const QString MENSAGEM_ERRO_IMPRESSORA_NAO_FISCAL =
    QStringLiteral("Ocorreu algum erro ao se comunicar com a Impressora Não Fiscal.");

// Opens the cash drawer of the model when the drawer flag principal.vGaveta is
// "S" (otherwise does nothing). Each model has its own way: the Daruma
// library for "DARUMA" and "ECFDARUMA"; for "EPSON" the ESC p pulse written to
// the file turno.caminhoImpressoraEpson when it is set, else the Epson
// library; the MP2032 drawer command for "BEMATECH"; the component's drawer
// command for "ELGINI9" and "SPOOLER". Library results are not looked at. A
// failure never escapes: it shows MENSAGEM_ERRO_GAVETA and answers false.
bool acionarGaveta(const QString& modelo, const TConfiguracoesPrincipal& principal, const TTurno& turno,
                   TPdvPosPrinter& impressora);

// Judges a vendor-library result (1 is success) for the model's family: the
// fiscal printers ("ECFBEMATECH", "ECFDARUMA") and the non-fiscal ones
// ("BEMATECH", "EPSON", "ELGINI9") answer true for 1 and otherwise, when
// exibirMensagem, show their family's error box captioned `funcao`. Any other
// model answers false, silently, whatever the code.
bool verificarRetornoImpressora(int codigo, const QString& modelo, const QString& funcao, bool exibirMensagem);

// Rounding by ABNT NBR 5891 on the decimal text of the double (15 significant
// digits, as the machine writes it): below 5 the kept digits stay, above 5 the
// last kept digit goes up, at exactly 5 it goes up when it is odd or when any
// later digit is not 0. 2.675 -> 2.68, 2.665 -> 2.66, 2.6651 -> 2.67. A
// negative value is rounded as its magnitude and keeps its sign. Exact for
// casas up to 4 (the result is currency).
Currency arredondarABNT(int casas, double valor);

// --- the Daruma fiscal printer ------------------------------------------------
// Reached only behind the fiscal-printer mode, which this system never turns
// on, and by the TEF voucher of a fiscal-printer model.

// The sale on screen as the cancellation of a coupon sees it (the sale
// screen's totals, item lists and store). The defaults answer "no sale".
class TVendaECF {
public:
    virtual ~TVendaECF() = default;
    virtual bool temTotais() const { return false; }                  // Principal.totaisNF exists
    virtual int quantidadeDeItens() const { return 0; }               // listaDeItensNF
    virtual int quantidadeDeItensCancelados() const { return 0; }     // listaDeItensCancelados
    virtual bool itemEProduto(int indice) const { return true; }      // _isProduto
    virtual void definirTotalizador(int indice, const QString& codigo) {}   // _codigoTotalizadorECF
    virtual void salvarNotaFiscal_Fase1(const QString& flag) {}
    virtual void salvarNotaFiscal_Fase2(const QString& flag) {}
};

// What the fiscal-printer routines use of the sale screen and of the other
// subsystems. The sale screen keeps one for the run: the fields of the fiscal
// printer live here.
struct TContextoECF {
    TContextoECF(const TConfiguracoesPrincipal& principal, const TTurno& turno, TPdvPosPrinter& impressora)
        : principal(principal), turno(turno), impressora(impressora) {}

    const TConfiguracoesPrincipal& principal;   // vGaveta, numeroDoCaixaECF
    const TTurno& turno;                        // dataServidor, caminhoImpressoraEpson
    TPdvPosPrinter& impressora;                 // drawer of the component models
    db::Conexao* conexao = nullptr;             // the main connection

    // Principal's fiscal-printer fields.
    QString aliquotasECF;      // tax-rate positions read from the printer, filled on first use
    bool ecfBloqueado = false; // set by the Z reduction
    QString NFabricacao_ECF;   // serial number of the fiscal printer
    // Installation profile whose products may carry a tax rate the printer
    // lacks (profile KRELDAMUST); set at login.
    bool aceitarAliquotaNaoCadastrada = false;

    // The operator holds option `codigo` at level `nivel`, or a supervisor
    // released it in the release dialog captioned `titulo`. Unset: refused.
    std::function<bool(const QString& codigo, const QString& nivel, const QString& titulo)> permitir;
    // The cancellation form of the invoice subsystem: the look-up (1 when the
    // launch exists and is not cancelled) and the cancellation of a launch.
    // Unset: the launch is not found.
    std::function<int(int tipo, const QString& numero)> localizarLancamento;
    std::function<void(int tipo, const QString& numero, const QString& justificativa)> cancelarLancamento;
    TVendaECF* venda = nullptr;
    // Pause between the attempts to read the coupon number (virtual in tests).
    std::function<void(int ms)> dormir;
};

// Card-linked document (TEF voucher) in the fiscal printer: opens it when
// `abrir` (with the first six characters of numeroDaNota and the card value),
// prints the lines until one fails, closes it when `fechar` or on a failure.
// Answers the last library code (0 when none was obtained). s1 and s2 are not
// used. Nothing for "ECFBEMATECH".
int imprimirCCDNoECF(const QString& modelo, const QString& s1, const QString& s2, bool abrir, bool fechar,
                     const QStringList& linhas, const QString& numeroDaNota, Currency valorCartao);
// Managerial report in the fiscal printer, likewise.
int imprimirRelatorioGerencialNoECF(const QString& modelo, const QString& s1, const QString& s2, bool fechar,
                                    const QStringList& linhas);
// Always false.
bool cupomFiscalAberto(const QString& modelo);
void emitirLeituraX(const QString& modelo, bool pedirPermissao, const TContextoECF& ctx);
bool emitirReducaoZ(const QString& modelo, TContextoECF& ctx);
// The 18-character gross-sale text of the day.
QString lerVendaBrutaECF(const QString& modelo);
// Cancels the current (never, here) or the previous coupon. numeroDaNota is
// Principal.numeroDaNota: it receives the coupon number.
bool cancelarCupomFiscal(const QString& modelo, bool perguntar, TContextoECF& ctx, QString& numeroDaNota);
// Six-digit coupon number followed by the two-digit till number.
QString numeroCupomDaruma(const TContextoECF& ctx);
QString numeroCupomECF(const QString& modelo, const TContextoECF& ctx);
// 0 the coupon may be cancelled with its launch, 1 on the printer only, 2 not
// at all (no Z-reduction row). Database errors go on to the caller.
int consultarCancelamentoReducaoZ(const QString& numero, const TContextoECF& ctx);
bool cancelarLancamentoDoCupom(TContextoECF& ctx);
// "01", "02" ... for each tax rate programmed in the printer.
QString lerAliquotasECF(const QString& modelo);
bool verificarAliquotaECF(const QString& aliquota, const QString& produto, const QString& descricao,
                          const QString& modelo, TContextoECF& ctx);
// Does nothing.
void registrarReducaoZ(const QString& texto, const QString& modelo, double valor);
