/*
 * Carries out what follows a settlement at the till: printing the receipt, launching the card
 * receivable and opening the interest form. The connection and the printing object are held by
 * reference, so both must outlive this object. The receipt data is first gathered from the
 * settlement's input and result, then handed to the printer in one of two layouts.
 */
#include "customers/PosBaixaTelas.h"

#include "customers/CdRecJuros.h"
#include "customers/RecebimentoCartao.h"

#include <QComboBox>
#include <QLineEdit>

TPosBaixaTelas::TPosBaixaTelas(db::Conexao& conexao, TImpressaoComprovantes& impressao, const QDate& dataNegocio,
                               const QString& codigoOperador)
    : conexao_(conexao), impressao_(impressao), dataNegocio_(dataNegocio), codigoOperador_(codigoOperador) {}

TDadosReciboBaixa TPosBaixaTelas::dadosDoRecibo(const TResultadoBaixa& r, const TDadosBaixa& d, bool imprimirRestante) {
    TDadosReciboBaixa x;
    x.numeroRecibo = r.numeroDoRecibo;
    x.codigoCliente = QString::number(d.cdPessoa);
    x.textoCliente = d.textoCliente;
    x.valorBaixa = d.valorBaixa;
    x.acrescimoAplicado = r.auxiliarAcrescimo;
    const TRecebimentoBaixa& t = d.recebido;
    x.dinheiro = t.dinheiro;
    x.chequeVista = t.chequeVista;
    x.chequePrazo = t.chequePrazo;
    x.deposito = t.deposito;
    x.credito = t.credito;
    x.cartao = t.cartao;
    x.transferencia = t.transferencia;
    x.pix = t.pix;
    x.boleto = t.boleto;
    x.imprimeRestante = imprimirRestante;
    x.modoDesconto = d.modoDesconto;
    // Only ticked instalments count: ticked balances of 50,00 and 30,00 beside an unticked 20,00
    // add 80,00. valorSelecao comes from the settlement itself, not from this sum.
    for (const TParcelaAberta& p : d.parcelas)
        if (p.marcada) x.totalSelecao += p.saldo;
    x.valorSelecao = d.selecao;
    x.observacao = d.obs;
    x.dataBaixa = d.dataBaixa;
    x.dataNegocio = d.dataNegocio;
    x.mensagemRestante = r.mensagemRestante;
    return x;
}

void TPosBaixaTelas::imprimirRecibo(const TResultadoBaixa& resultado, const TDadosBaixa& dados, bool quarentaColunas,
                                    bool imprimirRestante) {
    TReciboBaixa recibo(impressao_, conexao_);
    recibo.semLogo = reciboSemLogo;
    TDadosReciboBaixa d = dadosDoRecibo(resultado, dados, imprimirRestante);
    // Set here because dadosDoRecibo fills the receipt from its arguments alone.
    d.perguntarSegundaVia = reciboSegundaVia;
    if (quarentaColunas)
        recibo.imprimirRecibo40Colunas(d);
    else
        recibo.imprimirReciboA4(d);
}

SituacaoRecebivel TPosBaixaTelas::lancarCartao(Currency valor, const QString& lancamento, int,
                                               const QDate& dataNegocio, const db::Operacao& operacao,
                                               const std::function<bool(const db::Operacao&)>& guardarChave) {
    // The caller's business date wins; the one given at construction serves only when that is
    // invalid.
    return GeraReceberCartao(conexao_, valor, lancamento, dataNegocio.isValid() ? dataNegocio : dataNegocio_,
                             codigoOperador_, FrmReceberParcial, operacao, guardarChave);
}

bool TPosBaixaTelas::calcularJuros(QWidget* pai) {
    // The cast gives null when `pai` is null or another kind of widget; the global settlement form
    // is then tried, and without either nothing opens and the result is false.
    const TFrmReceberParcial* baixa = qobject_cast<TFrmReceberParcial*>(pai);
    if (!baixa) baixa = FrmReceberParcial;
    if (!baixa) return false;
    TFrmCdRecJuros juros(conexao_, baixa->EdtCdCliente->text().trimmed(), baixa->CbxCliente->currentText(),
                         dataNegocio_, pai);
    // Blocks until the form closes; true means it was shown, not that interest was saved.
    juros.exec();
    return true;
}
