#pragma once
// The TEF voucher: the text of fields 029 (one voucher for both parties) or
// 713 and 715 (customer and store copies) of a TEF response file, printed on
// the receipt printer of the computer by its own copy of the model ladder,
// or previewed on screen when no model is set.

#include <QString>
#include <QStringList>

#include <functional>

class TPdvPosPrinter;
class TPagamentoEmCartao;

// What one response file gives to print.
struct TLeituraComprovanteTef {
    QString textoCliente;   // 48-character lines joined without separators
    QString textoLoja;      // the 715 lines, likewise; empty when none
    QStringList linhas;     // every kept line, three blank lines before the first store line
};
// Reads the voucher of a response file (a Windows path is mapped under the
// root). A file that cannot be read throws Excecao.
TLeituraComprovanteTef lerComprovanteTef(const QString& arquivo);

struct TContextoComprovanteTef {
    QString modelo;                         // the shift's modeloImpressora
    int numeroDeVias = 1;                   // numeroDeViasTEF
    TPdvPosPrinter* impressora = nullptr;   // the component (ELGINI9)
    // The fiscal-printer documents (model "ECF..."); unset: 0 (failure).
    // ligarImpressoraFiscal sets them to the Daruma fiscal-printer routines.
    std::function<int(const TLeituraComprovanteTef&, bool primeiro, bool ultimo)> documentoVinculado;
    std::function<int(const TLeituraComprovanteTef&, bool ultimo)> relatorioGerencial;
    // Undoes the cards of the open payment charged at a terminal
    // (cancelarCartoesTEF).
    std::function<void()> cancelarCartoes;
};

// The fiscal-printer documents of the context through imprimirCCDNoECF (the
// card-linked document, opened with the sale number and the current
// payment's card amount) and imprimirRelatorioGerencialNoECF.
void ligarImpressoraFiscal(TContextoComprovanteTef& ctx, const QString& numeroDaNota);

void imprimirComprovanteTEF(const TContextoComprovanteTef& ctx, const QString& arquivo,
                            const QString& pastaRequisicao, const QString& pastaResposta, const QString& nsu,
                            const QString& rede, const QString& identificacao, const QString& tipoTransacao,
                            const QString& finalizacao, bool comprovanteDeVenda, bool vincularAoCupom, bool primeiro,
                            bool ultimo);

// Prints the voucher of every card of the tender that has a response file;
// `ultimo` goes to the last card that prints, `primeiro` to the first.
bool imprimirComprovantesTEF(const TContextoComprovanteTef& ctx, const TPagamentoEmCartao& cartao,
                             bool vincularAoCupom);
