#include "payment/FrmTefTela.h"

#include "core/DataModulo.h"
#include "payment/FrmPagamentoCartao.h"
#include "sale/screen/FrmPrincipal.h"

#include <QDate>

TContextoCartaoTela contextoCartaoPrincipal() {
    TContextoCartaoTela c;
    c.conexao = DModulo ? &DModulo->Conexao : nullptr;
    if (!Principal) return c;
    c.emVenda = Principal->totaisNF != nullptr;
    c.numeroDaNota = Principal->numeroDaNota;
    c.modeloImpressora = Principal->modeloImpressora;
    c.alteraVencimento = Principal->perfil.alteraVencimentoCartao;
    return c;
}

TContextoComprovanteTef contextoComprovanteTefTela() {
    TContextoComprovanteTef c;
    if (Principal) {
        c.modelo = Principal->modeloImpressora;
        c.numeroDeVias = Principal->numeroDeViasTEF;
        c.impressora = Principal->PdvPosPrinter.get();
        ligarImpressoraFiscal(c, Principal->numeroDaNota);
    }
    c.cancelarCartoes = cancelarCartoesTEF;
    return c;
}

TContextoAdmTef contextoAdmTefTela() {
    TContextoAdmTef c;
    c.conexao = DModulo ? &DModulo->Conexao : nullptr;
    if (Principal) {
        c.operador = Principal->turno.codigoOperador.toInt();
        c.dataNegocio = QDate::fromString(Principal->turno.dataServidor, QStringLiteral("dd/MM/yyyy"));
        c.turno = Principal->vTurno.toInt();
        c.caixa = Principal->numeroDoCaixaECF.toInt();
    }
    const TContextoComprovanteTef comprovante = contextoComprovanteTefTela();
    c.imprimir = [comprovante](const QString& arquivo, const QString& nsu, const QString& rede,
                               const QString& identificacao, const QString& tipo, const QString& finalizacao) {
        imprimirComprovanteTEF(comprovante, arquivo, QStringLiteral("C:\\TEF_DIAL\\Req\\"),
                               QStringLiteral("C:\\TEF_DIAL\\Resp\\"), nsu, rede, identificacao, tipo, finalizacao,
                               false, false, true, true);
    };
    return c;
}
