/*
 * Collects what the card and TEF routines need from the sale screen into plain context objects, so
 * that those routines do not reach for the screen themselves. Each function starts from a default
 * context and fills the screen's part only when telaVendaPagamento() gives one. The voucher and
 * administrative contexts refer to each other through callbacks.
 */
#include "payment/FrmTefTela.h"

#include "core/DataModulo.h"
#include "payment/FrmPagamentoCartao.h"
#include "payment/TelaVendaPagamento.h"

#include <QDate>

TContextoCartaoTela contextoCartaoDaTela() {
    TContextoCartaoTela c;
    c.conexao = DModulo ? &DModulo->Conexao : nullptr;
    const ITelaVendaPagamento* tela = telaVendaPagamento();
    if (!tela) return c;
    c.emVenda = tela->documentoEmCurso();
    c.numeroDaNota = tela->numeroDaNota();
    c.modeloImpressora = tela->configuracoesDoTurno().modeloImpressora;
    c.alteraVencimento = tela->perfilDoTurno().alteraVencimentoCartao;
    return c;
}

TContextoComprovanteTef contextoComprovanteTefTela() {
    TContextoComprovanteTef c;
    if (ITelaVendaPagamento* tela = telaVendaPagamento()) {
        c.modelo = tela->configuracoesDoTurno().modeloImpressora;
        c.numeroDeVias = tela->configuracoesDoTurno().numeroDeViasTEF;
        c.impressora = tela->impressoraDeRecibos();
        ligarImpressoraFiscal(c, tela->numeroDaNota());
    }
    // The administrative context is built when the callback runs, not here: contextoAdmTefTela
    // calls this function, so building it now would recurse without end.
    c.cancelarCartoes = [] { cancelarCartoesTEF(contextoAdmTefTela()); };
    return c;
}

TContextoAdmTef contextoAdmTefTela() {
    TContextoAdmTef c;
    c.conexao = DModulo ? &DModulo->Conexao : nullptr;
    if (const ITelaVendaPagamento* tela = telaVendaPagamento()) {
        c.operador = tela->turnoDoCaixa().codigoOperador.toInt();
        // Text that does not match dd/MM/yyyy gives an invalid QDate.
        c.dataNegocio = QDate::fromString(tela->turnoDoCaixa().dataServidor, QStringLiteral("dd/MM/yyyy"));
        c.turno = tela->configuracoesDoTurno().vTurno.toInt();
        c.caixa = tela->configuracoesDoTurno().numeroDoCaixaECF.toInt();
    }
    const TContextoComprovanteTef comprovante = contextoComprovanteTefTela();
    // The voucher context is captured by copy, since the local one is gone when printing is asked
    // for.
    c.imprimir = [comprovante](const QString& arquivo, const QString& nsu, const QString& rede,
                               const QString& identificacao, const QString& tipo, const QString& finalizacao) {
        imprimirComprovanteTEF(comprovante, arquivo, QStringLiteral("C:\\TEF_DIAL\\Req\\"),
                               QStringLiteral("C:\\TEF_DIAL\\Resp\\"), nsu, rede, identificacao, tipo, finalizacao,
                               false, false, true, true);
    };
    return c;
}
