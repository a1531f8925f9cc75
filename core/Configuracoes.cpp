#include "core/Configuracoes.h"

#include "core/ComparacaoCodigos.h"

#include <algorithm>

#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/ini/ArquivoIni.h"
#include "platform/db/LinhaConfiguracao.h"

namespace {

// A flag column that is True when it holds `valor` ("S", or "0") as another
// program may write it: in small letters, with trailing blanks.
bool colunaIgual(const db::Query& q, const QString& coluna, QStringView valor) {
    return codigoParaComparar(q.campo(coluna).asString()) == valor;
}

// A Boolean column: bit, integer, boolean or text ("S", "1", "T", "True").
bool colunaBooleana(const db::Query& q, const QString& coluna) { return q.campo(coluna).asBoolean(); }

// An integer setting. NULL and an empty text read as 0; text that is not a
// whole number is a configuration fault the operator must hear about.
int colunaInteira(const db::Query& q, const QString& coluna) {
    const db::Campo c = q.campo(coluna);
    if (c.isNull()) return 0;
    switch (c.valor().typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        const QString texto = c.asString().trimmed();
        if (texto.isEmpty()) return 0;
        bool ok = false;
        const int n = texto.toInt(&ok);
        if (!ok)
            throw Excecao(QStringLiteral("Configuração inválida: a coluna %1 da tabela Configuracao deveria conter "
                                         "um número inteiro e contém \"%2\".")
                              .arg(coluna, texto));
        return n;
    }
    default: return c.asInteger();
    }
}

// The NF-e environment: 1 production, 2 homologation, 3 production through
// the SVC-AN authoriser, 4 production in contingency. NULL or 0 is a row
// whose environment was never set, read as before (the senders take it as
// production and each note's XML carries its own). Any other number would be
// taken as production by one sender and as unknown by another: refused.
int colunaAmbienteNFe(const db::Query& q, const QString& coluna) {
    const int ambiente = colunaInteira(q, coluna);
    if (ambiente < 0 || ambiente > 4)
        throw Excecao(QStringLiteral("O ambiente da NF-e na configuração da empresa (coluna %1 da tabela Configuracao) "
                                     "é %2, que não é um ambiente conhecido: use 1 (produção), 2 (homologação), "
                                     "3 (contingência SVC-AN) ou 4 (contingência em formulário de segurança). "
                                     "Corrija a configuração antes de iniciar o caixa.")
                          .arg(coluna)
                          .arg(ambiente));
    return ambiente;
}

QString colunaTexto(const db::Query& q, const QString& coluna) { return q.campo(coluna).asString(); }

QString colunaTexto(const db::Query& q, const QString& coluna, int capacidade) {
    return cortar(q.campo(coluna).asString(), capacidade);
}

// A one-letter mark ('S'/'N', or a code letter) as another program may write
// it: compared in capitals, without trailing blanks, as every code is.
QString colunaMarca(const db::Query& q, const QString& coluna) {
    return cortar(codigoParaComparar(q.campo(coluna).asString()), 1);
}

} // namespace

QString formatarNumeroCaixa(const QString& numero) {
    if (numero.isEmpty()) return {};
    // The till's number keys every row of its shifts and sales: a value that
    // is not a whole number («2a», «0x10», «1,5») taken as some till would mix
    // this till's rows with another's. Only digits, with an optional sign.
    const std::optional<int> lido = inteiroDoTexto(numero);
    if (!lido)
        throw Excecao(QStringLiteral("O número do caixa no Quorvel.ini ([CAIXA] numero) é \"%1\", que não é um "
                                     "número inteiro. Escreva nessa chave o número deste caixa, só com algarismos "
                                     "(por exemplo, numero=2).")
                          .arg(numero));
    const int n = *lido;
    const QString digitos = QString::number(qAbs(qint64(n))).rightJustified(2, QLatin1Char('0'));
    return n < 0 ? QStringLiteral("-") + digitos : digitos;
}

QString identificadorDoCSC(const QString& valor) {
    if (valor.trimmed().isEmpty()) return QStringLiteral("000001");
    // The identifier the authoriser gave the shop's CSC, a number of up to six
    // digits: «1», «0001» and « 1 » are the same CSC and go out in one form;
    // «1a», «0x1» or «0» are no CSC and would go into every NFC-e's QR code.
    const std::optional<int> n = inteiroDoTexto(valor);
    if (!n || *n < 1 || *n > 999999)
        throw Excecao(QStringLiteral("O identificador do CSC no Quorvel.ini ([numeroTokenCertificado] numeroToken) é "
                                     "\"%1\", que não é um número de 1 a 999999. Escreva nessa chave o identificador "
                                     "do CSC da NFC-e, só com algarismos (por exemplo, numeroToken=000001).")
                          .arg(valor));
    return QString::number(*n).rightJustified(6, QLatin1Char('0'));
}

void lerQuorvelIni(const ArquivoIni& ini, TConfiguracoesPrincipal& principal, TTurno& turno) {
    principal.portaBalanca = ini.texto(QStringLiteral("Porta_Balanca"), QStringLiteral("porta"));
    principal.marcaBalanca = ini.texto(QStringLiteral("MARCA_BALANCA"), QStringLiteral("tipo"));
    principal.velocidadePortaBalanca = ini.texto(QStringLiteral("VELOCIDADE_PORTA_BALANCA"), QStringLiteral("velocidade"));
    principal.modeloImpressora = ini.texto(QStringLiteral("IMP_KELV"), QStringLiteral("flag")).toUpper();
    turno.portaDaImpressora = ini.texto(QStringLiteral("PORTAIMP_KELV"), QStringLiteral("Porta")).toUpper();
    // The whole numbers pick a device, a program or a wait: «1O» is refused,
    // never taken as its leading digits (ArquivoIni::inteiroDaChave).
    principal.driveSpooler =
        ini.inteiroDaChave(QStringLiteral("PosPrinter_KELV"), QStringLiteral("Modelo"), principal.driveSpooler);
    turno.velocidadeImpressoraEpson = ini.texto(QStringLiteral("VELOCIDADE PORTA EPSON"), QStringLiteral("velocidade"));
    turno.idTokenCSC =
        identificadorDoCSC(ini.texto(QStringLiteral("numeroTokenCertificado"), QStringLiteral("numeroToken")));
    principal.dllEnvio = ini.inteiroDaChave(QStringLiteral("dllIntegracaoNF"), QStringLiteral("integrador"), 1);
    turno.caminhoImpressoraEpson = ini.texto(QStringLiteral("CAMINHO IMPRESSORA EPSON"), QStringLiteral("caminho"));

    turno.flagImpFiscal = ini.texto(QStringLiteral("IMP_FISCAL"), QStringLiteral("flag")).toUpper();
    principal.numeroDoCaixaECF = formatarNumeroCaixa(ini.texto(QStringLiteral("CAIXA"), QStringLiteral("numero")));
    principal.focoNoEditPreVenda = ini.texto(QStringLiteral("FOCONAPREVENDA"), QStringLiteral("flag")) == u"S";
    principal.tempoLimiteImpressora =
        std::clamp(ini.inteiroDaChave(QStringLiteral("IMP_KELV"), QStringLiteral("TempoLimite"), 5), 1, 120);
}

void lerConfiguracao(db::Conexao& conexao, TConfiguracoesPrincipal& p, TTurno& turno) {
    db::Query q(conexao);
    q.setSQL(db::sqlConfiguracao(QStringLiteral("Cast(COALESCE(nrOutrosImpostos,0) as decimal(8,2)) as AliquotaSimples,*")));
    q.open();
    if (q.isEmpty())
        throw Excecao(QStringLiteral("A configuração da empresa não foi encontrada: a tabela Configuracao não tem "
                                     "a linha de código 1. Cadastre a configuração antes de iniciar o caixa."));

    // In the order in which the shift start copies them.
    turno.tokenCSC = colunaTexto(q, QStringLiteral("dsCSC"));
    if (turno.idTokenCSC.isEmpty()) turno.idTokenCSC = QStringLiteral("000001");
    p.tipoDanfNfc = colunaInteira(q, QStringLiteral("tipoEnvioNFC"));
    if (p.tipoDanfNfc == 3) p.tipoDanfNfc = 4;
    p.vdtBloqueio = colunaInteira(q, QStringLiteral("dsDiasAtrazo"));
    p.descontoPermitido = q.campo(QStringLiteral("dsPorcDesconto")).asFloat();
    p.vEstqNegativo = colunaMarca(q, QStringLiteral("dsBloqEstqNegativo"));
    p.vLimiteCredito = q.campo(QStringLiteral("nrLimiteCredito")).asCurrency();
    p.vMensagemPromocional = colunaTexto(q, QStringLiteral("dsMenPromocional"), 50);
    p.vGaveta = colunaMarca(q, QStringLiteral("dsGaveta"));
    p.vMaxQtd = q.campo(QStringLiteral("nrMaxQtd")).asFloat();
    p.nomeFantasiaEmitente = colunaTexto(q, QStringLiteral("nmEmpresa"), 50);
    p.cdMunicipioDoEmitente = colunaTexto(q, QStringLiteral("Codigo_Municipio"));
    p.vTipoEmpresa = colunaMarca(q, QStringLiteral("tpEmpresa"));
    p.cadastrarCehque = colunaIgual(q, QStringLiteral("Campo_4"), u"S");
    p.vCasasPreco = colunaInteira(q, QStringLiteral("CasasPreco"));
    p.vCasasPreco_old = p.vCasasPreco;
    p.vCasasQtd = colunaInteira(q, QStringLiteral("CasasQtd"));
    p.vLogoMarca = q.campo(QStringLiteral("LogoMarca")).asBytes();
    p.vLogoFormato = colunaMarca(q, QStringLiteral("Campo_50"));
    // The issuer's state as another program may write it ('sp', ' SP '): every
    // comparison with a recipient's state and every look-up of its rates take
    // it in capitals.
    p.vEstado = cortar(codigoParaComparar(colunaTexto(q, QStringLiteral("dsUf")).trimmed()), 2);
    p.tipoAtividade = colunaMarca(q, QStringLiteral("Campo_8"));
    p.vEmpresa = colunaTexto(q, QStringLiteral("Campo_19"), 50);
    // One installation profile is handled as another.
    if (p.vEmpresa.toUpper() == u"QUILB") p.vEmpresa = QStringLiteral("BREXU");
    p.vTipoNF = colunaMarca(q, QStringLiteral("Campo_15"));
    p.numeroDeViasTEF = colunaInteira(q, QStringLiteral("nrQtdViaTef"));
    p.vTeste_do_Financeiro = colunaMarca(q, QStringLiteral("CAMPO_16"));
    p.vBaixaAutomatica_Credito = colunaMarca(q, QStringLiteral("Campo_27"));
    p.forcarNumeroPedido = colunaIgual(q, QStringLiteral("Campo_47"), u"S");
    p.baixarSomenteNrQtdContab = colunaMarca(q, QStringLiteral("Campo_56"));
    p.clienteConserssionaria = colunaTexto(q, QStringLiteral("Campo_21"));
    p.imprimirPromissoria = colunaMarca(q, QStringLiteral("Campo_28"));
    p.mostrarDescontoItemPrevenda = colunaIgual(q, QStringLiteral("Campo_38"), u"0");
    p.imprimeCancelamentoTela = colunaIgual(q, QStringLiteral("Campo_39"), u"0");
    p.UsaDulmDelivery = colunaBooleana(q, QStringLiteral("UsaDulmDelivery"));
    p.emailEmitente = colunaTexto(q, QStringLiteral("dsEmail"), 100);
    turno.ambienteNFe = colunaAmbienteNFe(q, QStringLiteral("Campo_17"));
    p.cUF = cortar(p.cdMunicipioDoEmitente, 2);
    turno.certificadoDigital = colunaTexto(q, QStringLiteral("Certificado"));
    turno.proxyUsuario = colunaTexto(q, QStringLiteral("USUARIOPROXY"));
    turno.proxySenha = colunaTexto(q, QStringLiteral("SENHAPROXY"));
    turno.proxyNFe = colunaTexto(q, QStringLiteral("PROXY"));
    p.usa_Controle_Bancario = colunaBooleana(q, QStringLiteral("ControleBancario"));
    p.destacarIcmsNotaDeCupom = colunaMarca(q, QStringLiteral("campo_45"));
    p.CNPJ_Emitente = colunaTexto(q, QStringLiteral("dsCGC"), 20);
    p.razaoSocialEmitente = colunaTexto(q, QStringLiteral("dsRazaoSocial"), 60);
    p.enderecoEmitente = colunaTexto(q, QStringLiteral("dsLogradouro"), 100);
    p.numeroLogradouroEmitente = colunaTexto(q, QStringLiteral("dsNumero"), 15);
    p.bairroEmitente = colunaTexto(q, QStringLiteral("dsBairro"), 100);
    // Ready to be followed by a date; a long city name loses the ",".
    p.cidadeEmitente = cortar(colunaTexto(q, QStringLiteral("dsCidade")) + QStringLiteral(","), 30);
    p.cepEmitente = colunaTexto(q, QStringLiteral("dsCEP"), 10);
    p.IM_Emitente = colunaTexto(q, QStringLiteral("IEMunicipal"), 20);
    p.foneEmitente = colunaTexto(q, QStringLiteral("dstelefone"), 20);
    p.IE_Emitente = colunaTexto(q, QStringLiteral("dsInscricao"), 20);
    p.vAtacadista = colunaMarca(q, QStringLiteral("Campo_34"));
    p.danfeDuasLinhas = colunaBooleana(q, QStringLiteral("danfeDuasLinhas"));
    p.liberarPrecoVenda = colunaIgual(q, QStringLiteral("dsMudaPreco"), u"S");
    p.usarLoteValidade = colunaBooleana(q, QStringLiteral("habilitaLoteValidade"));
    p.tipoCampoDanf = colunaTexto(q, QStringLiteral("Campo_49"));
    p.vImprimePedido = colunaMarca(q, QStringLiteral("dsImprimePedido"));
    p.vPergKELV100 = colunaMarca(q, QStringLiteral("campo_26"));
    p.vDescontoCliente = colunaBooleana(q, QStringLiteral("DescontoCliente"));
    p.vConferencia = colunaBooleana(q, QStringLiteral("ConferenciaPrevenda"));
    p.vPreVendaEmUso = colunaBooleana(q, QStringLiteral("BloqueiaPrevenda"));
    p.isAtacarejo = colunaBooleana(q, QStringLiteral("boAtacarejo"));
    p.vTipoCodigoBalanca = colunaInteira(q, QStringLiteral("Campo_6"));
    q.close();
}
