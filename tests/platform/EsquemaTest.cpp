/*
 * Checks the database schema and the demonstration data by running statements and routines of the
 * program itself against SQLite and PostgreSQL. The TABELAS list drives the schema checks, and its
 * first entry also drives the check of the store's settings. Tests on EsquemaTest write rows
 * through the sale, till, merge and settlement routines and read them back, or undo, race, cut off
 * and break a migration and then look at the version table kelv_versao_esquema. Tests on
 * DadosDemoTest have their fixture load the demonstration data and read it mostly through the
 * program's own look-ups. The last test needs no fixture: two threads prepare one new SQLite file.
 */
#include <gtest/gtest.h>

#include "core/Permissoes.h"
#include "core/Senha.h"

#include "platform/db/Esquema.h"
#include "platform/db/Query.h"
#include "core/Atualizacao.h"
#include "core/DAOCliente.h"
#include "core/DAOEmissor.h"
#include "core/DAOEndereco.h"
#include "core/DAOProduto.h"
#include "core/FuncoesConsulta.h"
#include "core/InicioTurno.h"
#include "core/LogEventos.h"
#include "platform/ui/Mensagem.h"
#include "customers/Destinatario.h"
#include "fiscal/item/TabelasFiscais.h"
#include "payment/SituacaoFinanceira.h"
#include "payment/CaixaOperacoes.h"

#include <QTemporaryDir>
#include "sale/store/ComandaJuncao.h"
#include "sale/items/ConsultaProduto.h"
#include "sale/imports/FinalizacaoComanda.h"
#include "sale/imports/ImportacaoPrevenda.h"
#include "payment/LiquidacaoCreditoCliente.h"
#include "sale/items/LoteValidade.h"
#include "fiscal/item/RegrasItem.h"
#include "sale/store/RotinasVenda.h"
#include "tests/sale/CenarioGravacao.h"
#include "tests/fixtures/BancoDeTeste.h"
#include "tests/fixtures/CaixaPeloProxy.h"
#include "tests/fixtures/SessoesEmBloqueio.h"

#include <QComboBox>
#include <QSet>

#include <chrono>
#include <thread>

// This file's own names, apart from those of the files a unity batch joins it to.
namespace arquivo_EsquemaTest {

using db::Motor;

namespace {

// One name to select from, with the columns it must have. The column text goes into a select as it
// stands, so it has to remain a valid comma-separated list; a trailing comma would be reported as
// a failure of that table.
struct TabelaEColunas {
    const char* tabela;
    const char* colunas;
};

// The tables the foundation and the sale screen use, each with the columns
// their statements name (the ones the later code leans on most).
const TabelaEColunas TABELAS[] = {
    {"Configuracao",
     "cdConfiguracao, dsCSC, tipoEnvioNFC, dsDiasAtrazo, dsPorcDesconto, dsBloqEstqNegativo, nrLimiteCredito, "
     "dsMenPromocional, dsGaveta, nrMaxQtd, nmEmpresa, Codigo_Municipio, tpEmpresa, Campo_4, CasasPreco, CasasQtd, "
     "LogoMarca, Campo_50, dsUf, Campo_8, Campo_19, Campo_15, nrQtdViaTef, CAMPO_16, Campo_27, Campo_47, Campo_56, "
     "Campo_21, Campo_28, Campo_38, Campo_39, UsaDulmDelivery, dsEmail, Campo_17, Certificado, USUARIOPROXY, "
     "SENHAPROXY, PROXY, ControleBancario, campo_45, dsCGC, dsRazaoSocial, dsLogradouro, dsNumero, dsBairro, dsCidade, "
     "dsCEP, IEMunicipal, dstelefone, dsInscricao, Campo_34, danfeDuasLinhas, dsMudaPreco, habilitaLoteValidade, "
     "Campo_49, dsImprimePedido, campo_26, DescontoCliente, ConferenciaPrevenda, BloqueiaPrevenda, boAtacarejo, "
     "Campo_6, dsCaminhoCatraca, nrOutrosImpostos, NrCustoFixo, livraria, ordemImpressaoPreVenda, dsComplemto, "
     "dsEndereco, dsbloqatrazo, dsbloqlimite, dschequedev"},
    {"Senha", "dsNome, dsSenha, cdPessoa"},
    {"Permissao", "dsNome, nrTag, dsIncluir, dsAlterar, dsExcluir, dsVisualizar, dsImprimir, dsBaixa"},
    {"Sequencial", "cdCodigo, nrPedidos, nrTef, nrNotaD1"},
    {"LogEventos", "dtEvento, hrEvento, dsEvento, dsLancamento, dsDocumento, vlValor, cdUsuario, cdOpcao"},
    {"ProgramasQuorvel", "cdSistema, nrVersao, dsBinary, Flag"},
    {"Contabilista", "dsCNPJ, dsCPF"},
    {"Estado", "dsUF, nrICMS, nrISS, Icms_Revenda, aliqCombatePobreza, dsInscriEstadContribSubstituto"},
    {"Pessoa", "cdPessoa, nmPessoa, existir, dtCadastro, dsAtivo, Ser, dsEmail"},
    {"P_Fisica", "cdPessoa, dsNaturalidade, dsCPF, dsInscricaoEstadual, dsIdentidade"},
    {"P_Juridica", "cdPessoa, nmContato, CGC, nmRazao, dsInscricaoEstadual"},
    {"Cliente",
     "cdPessoa, vlDescVista, dsAtacado, idFator, dsIsento, dtFidelizacao, cdTabelaPreco, dsPreVenda, nrDiaVenc, "
     "nrDiaVenc2, dsPublicoPrivado"},
    {"Endereco",
     "cdPessoa, nmLogradouro, dsComplemento, dsCEP, dsBairro, dsCidade, dsUF, nrNumero, cdCidade, cdBairro, "
     "cdMunicipio"},
    {"Bairro", "cdBairro, dsBairro, vlTaxa"},
    {"Telefone", "cdPessoa, nmTelefone, dsTelefone, nrDDD"},
    {"Fator", "idFator, dsFator, vlFator, diasExpiracao"},
    {"Fornecedor",
     "cdPessoa, DescontoMaxPFisica, DescontoMaxPJuridica, dsFormaPagamento, TipoFreteFornecedor, dsFlag"},
    {"Funcionario", "cdPessoa, cdCargo"},
    {"Cargo", "cdCargo, nmCargo"},
    {"Objeto", "nrObjeto, dsNumSeriePlaca"},
    {"Produto",
     "cdProduto, nrQtdReal, nrQtdContab, dsAtivo, dsTIPO_ITEM, tipoComposicao, vlPreco, vlPrecoNovo, vlAtacado, "
     "vlAtacadoNovo, nrCustoFinal_a_antes, nmProduto, dsProdutoNota, dsReferencia, nrMarkup_A, nrCustoFinal_V_Antes, "
     "nrMarkup_V, vlCompra, nrCustoFinal_a, nrCustoFinal_v, vlCustoAvulso, cdCodigoDic, dsEspecificacao, margTeorica, "
     "cdSubGrupo, cEAN, cdGrupo, nrCustoAquisicao, NrCustoFixo, nrIcms, nrMarkup_A_Antes, nrQtdAtacarejo, "
     "NrOutrosImpostos, cdClassificacaoFiscal, dsSituacaoTributaria, cdIPI, nrMargem_V_Antes, nrMargem_A_Antes, "
     "vlCompra_Antes, nrMarkup_V_Antes, nrMargem, nrMargemAtacado, dsCodTributacao, FlagMVAST, MVASTRET, MVAST, "
     "nrRedIcmsCompra, dtCadastro, nrIPI, dtCompra, nrIcmsSub, dsCFOPD, dsCFOPF, dsCFOPEntD, dsCFOPEntF, nrFrete, "
     "nrQtdMinima, nrQtdMaxima, nrPeso, nrPesoBruto, dsEmbalagem, vlCustoMedio, DISTRED, cdPessoa_1, cdPessoa, "
     "dsOcultarLote, dsUnidade, cdFabricante, dsPrateleira, impressoraComanda, codPedidoOnLine, nrDiasValidade, "
     "PesoVariado, dsCaminho, excluirProdutoFidelidade, Fabricacao, cdAnvisa, cdTremvoka, cdUnimed, cdSimpro, "
     "cdControleFCI, cdANP, dsICMSCombatePobreza, dsStIPI, AliqCredSN, ModalidadeDeterminacaoST, MemoAdic"},
    {"CodAdicional", "cdProduto, cdAdicional"},
    {"ItePromocao",
     "cdProduto, dsPromocao, dsPromocaoAtacado, vlPreco, vlAtacado, dtInicio, dtInicioAtacado, dtFim, dtFimAtacado"},
    {"Aliquotas", "dsCodTributacao, vlValor, dsFlag, nrReducao, vlAliquotaReduzida"},
    {"AliquotasIPI", "dsCodTributacao, vlValor"},
    {"CodigoST", "dsSituacaoTributaria, AliqCredSN"},
    {"Unidade", "dsUnidade, dsDescricaoUnidade, fracionado, numero"},
    {"ClFiscal", "cdCodigo, cdClassificacao, dsClassificacao, vlTaxa, nrPIS, nrCOFINS, CSTPIS, CSTCOFINS, IdCEST"},
    {"ClServico", "cdAtividade, cdClassificacao"},
    {"TB_CEST", "IdCEST, CEST"},
    {"Grupo", "cdGrupo, nmGrupo, dsAtivoDULMComanda, vlComissao, vlComissao1, vlComissao2"},
    {"SubGrupo", "cdSubGrupo, nmSubGrupo, cdGrupo"},
    {"Formula", "cdProduto, cdProdFormula, nrQtd"},
    {"viewMontagemProdutos", "cdProduto, cdProdFormula, nrQtd, vlItemVarejo, vlItemAtacado"},
    {"IteLote", "cdProduto, nrLote, dtFabricacao, validade, nrQtd, dsLancamento, cdPessoa"},
    {"CFOP", "cdCFOP, cdSubCFOP, dsCFOP, dsCFOP_Sai_na_Nota, CFP_flGeraDebitoCredito_ICMS, FL_AlterarEstoque"},
    {"TpLancto", "cdTipo, dsModelo, dsStatus"},
    {"Lancto",
     "dsLancamento, cdPessoa, dsStatus, cdTipo, dtMaterial, dtEmissao, Dt_Efefiva_E_S, dtDataHora, nrParcelas, vlValor, "
     "dsUf, vlDesconto, vlAcrescimo, dsOBS, nrBaseCalculoIcms, nrValorIcms, nrBaseIcmsSub, nrIcmsSub, vlFrete, "
     "nrFrete, vlvalorProd, dsSerie, dsModelo, vlIpi_Nota, vlDesPAcessorias, vlSeguro, dsCancelado, cdComissao, "
     "vlComissao, AIDF, CDCOBRANCA, CDCONVENIO, cdTipoCartao, cdMedico, cdConvenio_H, cdPaciente, IND_PGTO, vlPIS, "
     "vlCOFINS, NRCHVACESSO, NRPROTOCOLO, NRCOD_SIT, dsFlag, VL_FCP_UF_DEST, VL_ICMS_UF_DEST, VL_ICMS_UF_REM, dsCFOP, "
     "Codigo_Municipio, dsEmitente, dtCancelamento, dsLancamento_1"},
    {"IteLcto",
     "cdIteLcto, cdProduto, dsLancamento, cdPessoa, dsStatus, vlUnitario_Desc, vlUnitario, nrQtd, dsCfop, fl_Estoque, "
     "dsCancelado, nrNumeroItem, nrValorDesconto, nrBaseCalculoIcms, bcFrete, nrBaseIcmsSub, nrValorIpi, "
     "nrAliquotaIcms, nrAliquotaIpi, vlUnitario_Bruto, vlIcms_St, nrAliq_Pis, NRALIQ_COFINS, dsPis_CST, DSCOFINS_CST, "
     "VLPIS, VLCOFINS, BCPIS, BCCOFINS, Red_BC, dsCST, vlDespAcessorias, conv_qtd, vlFrete, vlSeguro, nrLote, "
     "dsValidade, id_Entrega, dsServico, vlCompra, nrCustoAquisicao, nrCustoVenda"},
    {"iteComposicao", "dsLancamento, dsStatus, cdPessoa, cdProduto, nrQtd, vlTotal"},
    {"Parcela",
     "dsLancamento, cdPessoa, dsStatus, nrParcelas, dsDocumento, vlValor, dtVencimento, vlAmortizado, dtPagamento, "
     "vlAcrescimo, vlDesconto, dsObservacao"},
    {"Recibo", "idRecibo, cdPessoa, dtEmissao, cdPessoa_1, vlValor, dsObs"},
    {"IteRecibo",
     "nrRecibo, dsLancamento, dsDocumento, vlpagamento, dtEmissao_Doc, dtVencimento_Doc, vlAcrescimo, vlDesconto, "
     "vlValorParcela"},
    {"Caixa",
     "dsLancamento, cdPessoa, dtEfetiva, dsStatus, cdPessoa_1, dtData, nrRecibo, vlValor, dsDeb_Cred, dsExtenso, "
     "dsCaixa, cdTurno, cd_Caixa, dsFlag, dstPag, cdParticipante"},
    {"MovCaixa", "cdPessoa, dtData, dsHistorico, vlValor, dsFlag, dsTipo"},
    {"AbreCupom", "cd_Caixa, dtCaixa, dsStatus, cdPessoa, cdTurno"},
    {"MovConta", "cdlancto, nrConta, dtdata, dstipo, vlValor, dsCheque, dsHistorico, nrRecibo"},
    {"Cheque",
     "nrCodigo, DtCompensacao, vlCheque, dtcadastro, dsstatus, dsDeb_Cred, dsCheque, nrConta, dsMemo, dtBompara, "
     "cdBanco, cdPessoa, dscomp, dsAgencia, CpfCnpj, dtAlteracao, dsUsuario, dsVendedor, dsCorrentista, dsNota, dsTel, "
     "dsSitCheque"},
    {"xml_emitidos",
     "cdPessoa, dsLancamento, dsStatus, dsModelo, arquivo, chaveacesso, dtemissao, nrProtocolo, nrCod_Sit, valor, "
     "tpEmissao, dsCartaCorrecao"},
    {"Orcamento",
     "nrOrcamento, cdPessoa, dsFlag, dtEmissao, nrDesconto, dsImpresso, cdCliente, vlvalor, dsFormatacao, "
     "vlTaxaEntrega, cdMesa, vlServico, dsEmUso, Conferido, nrObjeto, dsLancamento_1, dtEntrega, entregaFutura, "
     "tipoPedido, cdProfissional"},
    {"sequencialNFC", "nrSerie, nrNFC"},
    {"IteOrcamento",
     "cdIteLcto, nrOrcamento, cdProduto, nrQtd, vlPreco, dsSituacao, vlDesconto, dsServico, dsMetragem, dsCFOP, "
     "cdTipoEmbalagem, valorDesconto, descontoItem, id_Entrega, localEntrega, nrLote, numeroItemPedido, "
     "nrFatorConversao"},
    {"memoOrcamento", "nrOrcamento, dsMemo"},
    {"AndamentoPedido",
     "nrOrcamento, dsStatus, dtDataPedido, dsEntregaResidencia, dtUltimaAlteracao, dtFinalizacao, hrChegada"},
    {"iteAcompanhamento", "nrOrcamento"},
    {"comanda", "nrComanda, nrOrcamento, finalizada, OrcamentoPrincipal"},
    {"Mesa", "cdMesa, emUso"},
    {"TipoValorPremio", "idTipo, dsTipo"},
    {"Premio", "idPremio, idTipo, cdProduto, vlValor, dsPremio, nrPontos, dtInicio, dtFinal"},
    {"UsoPontos", "idUso, idPremio, cdPessoa, dsLancamento, dsStatus, dtUso"},
    {"Inventario", "ANO, dsFlag"},
    {"Ite_Inventario",
     "cdproduto, nrqtdreal, nrqtdcontab, vlcompra, vlpreco, vlcustomedio, dsalteracao, dtdata, ano, nripi, nrfrete, "
     "NRCUSTOFINAL_V, NRCUSTOFINAL_A, NRMARGEM, NRICMS, NRREDUCAO, NROUTROSIMPOSTOS, NRCUSTOFIXO, NRICMSSUB, "
     "NRMARGEMATACADO, VLATACADO, NRMARKUP_A, NRMARKUP_V, MARGTEORICA, NRCUSTOAQUISICAO, MVAST, MVASTRET, "
     "NRREDICMSCOMPRA, DSICMSCOMBATEPOBREZA"},
    {"InventarioProdutoErro", "cdProduto, Ano"},
};

QString texto(const char* s) { return QString::fromUtf8(s); }

// The rows of a statement, each as its fields' text joined by "|".
QStringList linhas(db::Conexao& c, const QString& sql) {
    // The whole reading is turned into text so that a test can compare it in one expectation. A
    // row of 1, 0, 0, 0 becomes "1|0|0|0", and a reading without rows gives an empty list. The
    // order is the engine's unless the statement has an order by.
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    QStringList saida;
    for (; !q.eof(); q.next()) {
        QStringList campos;
        for (int i = 0; i < q.quantidadeDeCampos(); ++i) campos << q.campo(i).asString();
        saida << campos.join(QLatin1Char('|'));
    }
    return saida;
}

// Meant for count(*) statements, which return one row even over an empty table; that is why the
// first field is read without asking eof first.
int contar(db::Conexao& c, const QString& sql) {
    db::Query q(c);
    q.setSQL(sql);
    q.open();
    return q.campo(0).asInteger();
}

// Drops the punctuation, so that the two tax number checks below accept a number stored either
// formatted or bare.
QString digitos(const QString& s) {
    QString d;
    for (QChar c : s)
        if (c.isDigit()) d += c;
    return d;
}

// The two last digits are recomputed from the ones before them. For 11.222.333/0001-81 the first
// twelve digits weigh 102; 102 % 11 is 3, so the first check digit is 11 - 3 = 8. With that 8
// included the sum is 120, the remainder 10 and the second digit 1.
bool cnpjValido(const QString& texto) {
    const QString d = digitos(texto);
    if (d.size() != 14) return false;
    auto dv = [&](int n) {
        // One weight row serves both check digits, read from index 13 - n. With n = 12 it starts
        // at the 5, with n = 13 at the leading 6, and in both cases the last digit weighs 2. An n
        // above 13 would read before the array.
        static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int soma = 0;
        for (int i = 0; i < n; ++i) soma += d[i].digitValue() * pesos[13 - n + i];
        const int r = soma % 11;
        // A remainder of 0 or 1 would give 11 or 10, which do not fit one digit, so both become 0.
        return r < 2 ? 0 : 11 - r;
    };
    return dv(12) == d[12].digitValue() && dv(13) == d[13].digitValue();
}

// Weights fall from n + 1 down to 2. For 123.456.789-09 the first nine digits weigh 210, and 2100
// % 11 is 10, which the last % 10 turns into 0. The ten digits then weigh 255, and 2550 % 11 is 9.
bool cpfValido(const QString& texto) {
    const QString d = digitos(texto);
    if (d.size() != 11) return false;
    auto dv = [&](int n) {
        int soma = 0;
        for (int i = 0; i < n; ++i) soma += d[i].digitValue() * (n + 1 - i);
        return soma * 10 % 11 % 10;
    };
    return dv(9) == d[9].digitValue() && dv(10) == d[10].digitValue();
}

// Unlike the tax number checks this one refuses punctuation: the text has to be exactly 13 digits.
// The first twelve weigh 1 and 3 in turn, starting with 1. For 7891000315507 that is 22 + 3 * 17 =
// 73, and 10 - 3 gives the final 7.
bool ean13Valido(const QString& codigo) {
    if (codigo.size() != 13 || digitos(codigo) != codigo) return false;
    int soma = 0;
    for (int i = 0; i < 12; ++i) soma += codigo[i].digitValue() * (i % 2 ? 3 : 1);
    // The outer % 10 covers a sum that is already a multiple of ten, where 10 - 0 would otherwise
    // give 10 instead of 0.
    return (10 - soma % 10) % 10 == codigo[12].digitValue();
}

} // namespace

// The demonstration data tests lean on these three checks, so they are proved first on known
// numbers. Each good number is paired with one whose last digit is off by one, which shows that
// the check digit is really compared.
TEST(ValidadoresDoTeste, ConferemDigitosConhecidos) {
    EXPECT_TRUE(cnpjValido(QStringLiteral("11.222.333/0001-81")));
    EXPECT_FALSE(cnpjValido(QStringLiteral("11.222.333/0001-82")));
    EXPECT_TRUE(cpfValido(QStringLiteral("123.456.789-09")));
    EXPECT_FALSE(cpfValido(QStringLiteral("123.456.789-08")));
    EXPECT_TRUE(ean13Valido(QStringLiteral("7891000315507")));
    EXPECT_FALSE(ean13Valido(QStringLiteral("7891000315508")));
}

// --- the schema on each engine ----------------------------------------------

class EsquemaTest : public TesteEmBanco {};

TEST_P(EsquemaTest, BancoNovoTemAsColunasQueOsComandosCitam) {
    // The version recorded in the database is compared with the last entry of the program's own
    // migration list, so a new migration needs no change here.
    EXPECT_EQ(db::versaoDoEsquema(conexao()), db::migracoes().back().versao);
    QStringList faltando;
    for (const auto& t : TABELAS) {
        // The try is inside the loop: a table with a missing column is noted and the next one is
        // still read, so one run lists all the gaps together instead of stopping at the first.
        try {
            db::Query q(conexao());
            // The condition 1=0 returns no row, but the engine still has to resolve each name in
            // the statement, so a missing table or column raises an error whatever the tables
            // contain.
            q.setSQL(QStringLiteral("select %1 from %2 where 1=0").arg(texto(t.colunas), texto(t.tabela)));
            q.open();
            EXPECT_TRUE(q.eof());
        } catch (const std::exception& e) {
            faltando << texto(t.tabela) + QStringLiteral(": ") + mensagemDe(e);
        }
    }
    EXPECT_TRUE(faltando.isEmpty()) << faltando.join(QLatin1Char('\n')).toStdString();
}

TEST_P(EsquemaTest, TabelasExigidasSaoReconhecidas) {
    QStringList exigidas;
    // The entry skipped here is the view that the kit test at the end of the demonstration data
    // reads. The list handed to prepararEsquema holds tables only.
    for (const auto& t : TABELAS)
        if (QString::fromUtf8(t.tabela) != u"viewMontagemProdutos") exigidas << texto(t.tabela);
    EXPECT_EQ(db::prepararEsquema(conexao(), exigidas), db::SituacaoEsquema::EmDia);
}

TEST_P(EsquemaTest, ReaplicarNaoMudaNada) {
    // Takes a comparable picture of the database: the table names, the columns of each entry of
    // TABELAS in their order, the version rows and the counter row. A migration run again would
    // show as an extra version row, a moved column or a changed counter.
    auto retrato = [&] {
        QStringList r = conexao().banco().tables(QSql::Tables);
        // Names are lowered because the engines may report them in different case, and the names
        // are sorted since the driver promises no order. The sort has to come before the other
        // lines are appended, which already come in a fixed order.
        for (QString& t : r) t = t.toLower();
        r.sort();
        for (const auto& t : TABELAS) {
            db::Query q(conexao());
            q.setSQL(QStringLiteral("select * from %1 where 1=0").arg(texto(t.tabela)));
            q.open();
            QStringList colunas;
            for (int i = 0; i < q.quantidadeDeCampos(); ++i) colunas << q.nomeDoCampo(i).toLower();
            r << texto(t.tabela) + QStringLiteral(": ") + colunas.join(QLatin1Char(','));
        }
        r << linhas(conexao(), QStringLiteral("select versao, descricao from kelv_versao_esquema order by versao"));
        r << linhas(conexao(), QStringLiteral("select cdCodigo, nrPedidos, nrTef, nrNotaD1 from Sequencial"));
        return r;
    };
    const QStringList antes = retrato();
    // Prepared twice in a row: both calls have to answer that the schema is up to date, and the
    // picture taken after them has to equal the one before.
    EXPECT_EQ(db::prepararEsquema(conexao()), db::SituacaoEsquema::EmDia);
    EXPECT_EQ(db::prepararEsquema(conexao()), db::SituacaoEsquema::EmDia);
    EXPECT_EQ(retrato(), antes);
}

// Another till already on a newer program brought the schema past the last
// version this one knows: preparing it refuses, with the versions, and
// changes nothing (no migration of ours run over the newer tables).
TEST_P(EsquemaTest, EsquemaDeUmProgramaMaisNovoRecusadoSemMudarNada) {
    const int ultima = db::migracoes().back().versao;
    EXPECT_EQ(db::esquemaMaisNovo(conexao()), QString());
    db::Query q(conexao());
    q.setSQL(QStringLiteral("insert into kelv_versao_esquema (versao, descricao) values (:v, 'de um caixa mais novo')"));
    // One version past the last known one is enough to stand for a newer program. With 55 as the
    // last, the row says 56, and the message below has to name 56 as the database's version and 55
    // as the known one.
    q.param(QStringLiteral("v"), ultima + 1);
    q.execSQL();
    // Read after the foreign row was inserted, so that the last comparison can tell whether the
    // refused preparation added or removed a version row.
    const QStringList antes =
        linhas(conexao(), QStringLiteral("select versao, descricao from kelv_versao_esquema order by versao"));
    const QString esperada = QStringLiteral(
                                 "O banco de dados está na versão %1, de uma versão mais nova do programa (esta "
                                 "conhece até a %2): outro caixa já foi atualizado. Atualize o programa deste caixa "
                                 "antes de usá-lo; nada foi gravado.")
                                 .arg(ultima + 1)
                                 .arg(ultima);
    // The question and the refusal must carry the same text: esquemaMaisNovo returns it, and the
    // exception from prepararEsquema is compared with the same string. For a schema that is not
    // newer the answer is an empty text, as checked before the insert.
    EXPECT_EQ(db::esquemaMaisNovo(conexao()), esperada);
    try {
        db::prepararEsquema(conexao());
        // Reached only when prepararEsquema returns normally. Without it, a preparation that went
        // ahead on a newer schema would leave the try block unnoticed.
        ADD_FAILURE() << "preparado sem recusa";
    } catch (const Excecao& e) {
        EXPECT_EQ(e.mensagem(), esperada);
    }
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select versao, descricao from kelv_versao_esquema order by versao")),
              antes);
}

// The program cannot number anything without the single counter row: the
// program's own reading and reservation number from it.
TEST_P(EsquemaTest, ContadorUnicoVemComOEsquema) {
    // The row starts at zero in all three counters, and the numbers below are one more than what
    // it holds: 0 gives "000001" with six places and "001" with three.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdCodigo, nrPedidos, nrTef, nrNotaD1 from Sequencial")),
              QStringList{QStringLiteral("1|0|0|0")});
    // This call reads the next number without taking it. The reservation below has to return the
    // same pair, which it could not do if the reading had already moved the counter.
    const TNumeroNotaFiscal lido = getNumeroNotaFiscal(conexao(), nullptr, true, false);
    EXPECT_EQ(lido.numero, QStringLiteral("000001"));
    EXPECT_EQ(lido.sequenciaPainel, QStringLiteral("001"));
    db::Transacao t(conexao());
    const TNumeroNotaFiscal reservado = reservarNumeroNotaFiscal(conexao(), nullptr, true);
    t.confirmar();
    EXPECT_EQ(reservado.numero, lido.numero);
    EXPECT_EQ(reservado.sequenciaPainel, lido.sequenciaPainel);
    // One reservation moves nrPedidos and nrNotaD1 from 0 to 1 each. If the earlier reading had
    // counted as well, they would stand at 2.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select nrPedidos, nrNotaD1 from Sequencial")),
              QStringList{QStringLiteral("1|1")});
}

// Bit columns of the shared database are compared with numbers by the
// system's statements: they must be numeric on PostgreSQL too. The statements
// are the program's own (comanda finish, batches, loyalty exclusions, CFOP).
TEST_P(EsquemaTest, MarcasComparamComNumeros) {
    // The rows hang together: order 10 belongs to comanda 57 and to table 3, and table 3 is marked
    // as in use. Columns left out of the inserts, such as finalizada, take the schema's defaults,
    // which the first checks rely on.
    auto& c = conexao();
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdMesa, dsImpresso) values (10, 3, 'N')"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento) values (57, 10)"));
    c.executar(QStringLiteral("insert into Mesa (cdMesa, emUso) values (3, 1)"));
    c.executar(QStringLiteral("insert into Produto (cdProduto, nmProduto) values (1, 'A')"));
    c.executar(QStringLiteral("insert into IteLote (cdProduto, nrLote, nrQtd) values (1, 'L1', 5)"));
    c.executar(QStringLiteral("insert into CFOP (cdCFOP, dsCFOP, FL_AlterarEstoque) values ('5933', 'SERVICO', 0)"));
    c.executar(QStringLiteral("insert into Configuracao (cdConfiguracao, CAMPO_16) values (1, 1)"));

    // defaults: an open comanda, batches shown, no product left out of the loyalty
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from comanda where finalizada = 0")), 1);
    EXPECT_TRUE(lotes::produtoTemLotes(c, QStringLiteral("1")));
    db::Query q(c);
    q.setSQL(TDAOCliente::sqlProdutosExcluidosFidelidade());
    // No sale has been stored, so an empty result is expected; what counts is that the statement
    // runs on both engines with an integer and two dates bound to it.
    q.param(QStringLiteral("cdPessoa"), 1).param(QStringLiteral("dtInicial"), QDate(2026, 1, 1))
        .param(QStringLiteral("dtFinalSeguinte"), QDate(2026, 2, 1));
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_FALSE(cfopAlteraEstoque(c, QStringLiteral("5933")));

    // The store's comanda finish closes the comanda and frees its table.
    const QList<int> mesas{3};
    TFinalizacaoComandaBanco finalizacao(&mesas);
    {
        db::Transacao t(c);
        db::Query qry(c);
        // The query object is created on the same connection as the transaction and handed in, so
        // the finish works inside the caller's transaction. Nothing is read back until confirmar
        // has run.
        finalizacao.finalizaComanda_e_AbreMesa(10, qry, true);
        t.confirmar();
    }
    // Before the finish the same count gave 1. The pair of counts shows both halves of the work:
    // no open comanda is left, and the one table now has emUso equal to 0.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from comanda where finalizada = 0")), 0);
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from Mesa where emUso = 0")), 1);

    // the pre-sale's credit check setting, compared as a number by the
    // credit situation's own reading
    EXPECT_TRUE(TSituacaoFinanceira(c).lerConfiguracao().testadoNaPrevenda);
}

// Person codes are kept as text by the program and bound so; an address
// without municipality falls back to the store's (both sides are text).
TEST_P(EsquemaTest, CodigosEmTextoCabemNasColunas) {
    auto& c = conexao();
    c.executar(QStringLiteral("insert into Configuracao (cdConfiguracao, Codigo_Municipio) values (1, '3550308')"));
    // The address is stored with cdPessoa, street and district only. The missing municipality and
    // city are what the reading below is about.
    db::Query q(c);
    q.setSQL(QStringLiteral("insert into Endereco (cdPessoa, nmLogradouro, cdBairro) values (:cdPessoa, 'RUA A', 1)"));
    // Bound as text with leading zeros, while the reading further down binds the integer 42. The
    // row is found only if the column treats "00042" and 42 as the same person.
    q.param(QStringLiteral("cdPessoa"), QStringLiteral("00042"));
    q.execSQL();
    q.setSQL(TDAOEndereco::sqlEnderecoPrincipal());   // the address reading's own statement
    q.param(QStringLiteral("cdPessoa"), 42);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("cdPessoa")).asInteger(), 42);
    // The address row names no municipality, so this value can only have come from the
    // Codigo_Municipio of the settings row inserted above.
    EXPECT_EQ(q.campo(QStringLiteral("cdMunicipio")).asString(), QStringLiteral("3550308"));
    // A missing city gets no such substitute: it has to stay NULL, so that the reader can tell it
    // from a stored code.
    EXPECT_TRUE(q.campo(QStringLiteral("cdCidade")).isNull());
}

// The rows of a stored sale, written by the sale store itself: money exact,
// dates as dates, till and shift as numbers, the receipt numbered by the
// engine; the amortisation that the credit settlement runs on an instalment.
TEST_P(EsquemaTest, VendaGravadaCabeNasTabelas) {
    // The base rows come first because the sale refers to them. The scenario object then supplies
    // the sale, and the store writes it with its own statements, so that a column type that does
    // not suit them fails here.
    auto& c = conexao();
    cenario_gravacao::prepararBase(c);
    cenario_gravacao::Venda venda(c, 3);
    // Collects the messages the program would show. If the store refuses the sale, the text of the
    // first message is printed with the failure; when no message was shown, the printed text is
    // empty.
    ui::RoteiroAtivo roteiro;
    TRegistroDeEventos registro(c);
    TGravacaoVenda g(c, &registro);
    ASSERT_TRUE(g.salvarNotaFiscal_Fase2(venda.v))
        << (roteiro.mostradas().empty() ? std::string() : roteiro.mostradas()[0].texto.toStdString());
    const QString numero = g.numeroDaNota;

    db::Query q(c);
    // A launch is identified by number, person and status together, so each join compares all
    // three columns. Joining on the number alone could mix in rows of another person or status.
    // The filter on product 202 picks a single item of the sale.
    q.setSQL(QStringLiteral("select L.vlValor, L.vlDesconto, L.dtEmissao, L.cdComissao, I.nrQtd, C.cd_Caixa, "
                            "C.cdTurno from Lancto L inner join IteLcto I on L.dsLancamento = I.dsLancamento and "
                            "L.cdPessoa = I.cdPessoa and L.dsStatus = I.dsStatus inner join Caixa C on L.dsLancamento "
                            "= C.dsLancamento and L.cdPessoa = C.cdPessoa and L.dsStatus = C.dsStatus where "
                            "L.dsLancamento = :N and I.cdProduto = 202"));
    q.param(QStringLiteral("N"), numero);
    q.open();
    ASSERT_FALSE(q.eof());
    // bruto() gives the money as a whole number of ten-thousandths, so 80000 is 8.00. Comparing
    // these integers leaves no room for a rounding tolerance that a floating-point comparison
    // would need.
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().bruto(), 80000);
    EXPECT_EQ(q.campo(QStringLiteral("vlDesconto")).asCurrency().bruto(), 0);
    EXPECT_EQ(q.campo(QStringLiteral("dtEmissao")).asDate(), QDate::currentDate());
    EXPECT_EQ(q.campo(QStringLiteral("cdComissao")).asInteger(), 7);
    // The quantity is not money and is read as a floating-point number, hence the comparison that
    // allows for the last bits. The expected value comes from the scenario that built the sale.
    EXPECT_DOUBLE_EQ(q.campo(QStringLiteral("nrQtd")).asFloat(), cenario_gravacao::QTD_202);
    EXPECT_EQ(q.campo(QStringLiteral("cd_Caixa")).asInteger(), 3);
    EXPECT_EQ(q.campo(QStringLiteral("cdTurno")).asInteger(), 1);
    q.setSQL(QStringLiteral("select dsValidade from IteLcto where dsLancamento = :N and cdProduto = 201"));
    q.param(QStringLiteral("N"), numero);
    q.open();
    // The column's name suggests text, yet it must read back as a real date, the expiry given to
    // product 201 in the scenario.
    EXPECT_EQ(q.campo(QStringLiteral("dsValidade")).asDate(), QDate(2030, 6, 1));
    // The identifier is left to the engine, and the first receipt in the table gets 1.
    EXPECT_EQ(linhas(c, QStringLiteral("select idRecibo from Recibo")), QStringList{QStringLiteral("1")});
    q.setSQL(QStringLiteral("select vlAcrescimo from IteRecibo"));
    q.open();  // the store's line names no increase: it defaults to zero
    ASSERT_FALSE(q.eof());
    // NULL and zero are checked apart: the first check makes sure that the zero below is a stored
    // value and not just how an empty field reads as money.
    EXPECT_FALSE(q.campo(QStringLiteral("vlAcrescimo")).isNull());
    EXPECT_EQ(q.campo(QStringLiteral("vlAcrescimo")).asCurrency().bruto(), 0);

    // The columns the credit settlement amortises, by its own routine: a
    // credit document takes amortisations to the ten-thousandth, and is paid
    // when the last one reaches its balance.
    c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('CR1', 5, 'Y')"));
    // The credit document is a launch with status 'Y' and one instalment of 12345 ten-thousandths,
    // that is 1.2345. An amount finer than a cent shows whether the columns keep four decimal
    // places.
    q.setSQL(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor, "
                            "dtVencimento) values ('CR1', 5, 'Y', 'CR1-1/1', :V, :VENC)"));
    q.param(QStringLiteral("V"), Currency::deBruto(12345)).param(QStringLiteral("VENC"), QDate(2030, 1, 10));
    q.execSQL();
    // The two parts add up to the balance: 0.0001 first, then 1.2344, together 1.2345. A column
    // rounded to cents would lose the first part altogether.
    for (const std::int64_t parte : {1, 12344}) {
        TDadosLiquidacaoCredito dados;
        dados.cdPessoa = 5;
        dados.modo = QStringLiteral("S");
        dados.hoje = QDate::currentDate();
        TLiquidacaoCreditoCliente liquidacao(dados);
        // Each part is settled in a transaction of its own, so the second round starts from the
        // amortised amount that the first one committed.
        db::Transacao t(c);
        db::Query qry(c);
        // The amount is reserved first and then settled, both through the same query object and in
        // the same transaction, with the same value in the two calls.
        liquidacao.reservarCredito(qry, Currency::deBruto(parte), QDate::currentDate());
        liquidacao.baixarComCreditoDoCliente(qry, Currency::deBruto(parte));
        t.confirmar();
        q.setSQL(QStringLiteral("select vlAmortizado, vlAcrescimo, dtPagamento from Parcela where dsDocumento = "
                                "'CR1-1/1'"));
        q.open();
        // The column holds the running total, not the last part: 1 after the first round and 1 +
        // 12344 = 12345 after the second.
        EXPECT_EQ(q.campo(QStringLiteral("vlAmortizado")).asCurrency().bruto(), parte == 1 ? 1 : 12345);
        EXPECT_EQ(q.campo(QStringLiteral("vlAcrescimo")).asCurrency().bruto(), 0);
        // The payment date marks an instalment as fully paid. With 12344 still open it must be
        // NULL, and it appears only once the balance is reached.
        if (parte == 1)
            EXPECT_TRUE(q.campo(QStringLiteral("dtPagamento")).isNull());
        else
            EXPECT_EQ(q.campo(QStringLiteral("dtPagamento")).asDate(), QDate::currentDate());
        // The reading is closed before the next round's transaction updates the same row.
        q.close();
    }
}

// Number, person and status identify a launch, an instalment's document
// identifies it within its launch.
TEST_P(EsquemaTest, LancamentoRepetidoERecusado) {
    auto& c = conexao();
    // Three rows share the number 000124 and are all accepted: each differs from the others in
    // person or status. Only the fourth insert repeats a whole key, the one of this row.
    c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('000124', 2, 'F')"));
    c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('000124', 2, 'B')"));
    c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('000124', 9, 'B')"));
    EXPECT_THROW(c.executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('000124', 2, 'F')")),
                 db::ErroBanco);
    c.executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor) values "
                              "('000124', 2, 'F', '000124-1/2', 10)"));
    // The amount differs, but the launch and the document are the same, so the insert is refused:
    // vlValor takes no part in what identifies an instalment.
    EXPECT_THROW(c.executar(QStringLiteral("insert into Parcela (dsLancamento, cdPessoa, dsStatus, dsDocumento, vlValor) "
                                           "values ('000124', 2, 'F', '000124-1/2', 20)")),
                 db::ErroBanco);
    // The refused launch left no row behind, and the connection still answers after two failed
    // statements.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from Lancto")), 3);
}

// A launch row stamps its own date and time (the loyalty points read it).
TEST_P(EsquemaTest, LancamentoGuardaAHoraDaGravacao) {
    // Only the key columns are given. The date, the time and the amounts read below therefore come
    // from the schema's defaults.
    conexao().executar(QStringLiteral("insert into Lancto (dsLancamento, cdPessoa, dsStatus) values ('1', 1, 'N')"));
    db::Query q(conexao());
    q.setSQL(QStringLiteral("select dtDataHora, vlValor, vlDesconto, vlAcrescimo from Lancto"));
    q.open();
    const QDateTime gravada = q.campo(QStringLiteral("dtDataHora")).asDateTime();
    ASSERT_TRUE(gravada.isValid());
    // The stamp may fall on either side of this clock, so the distance is taken without its sign,
    // and two minutes allow for a slow run. A default taken in UTC would be 10800 seconds off on a
    // machine set to UTC-3 and fail.
    EXPECT_LT(std::abs(gravada.secsTo(QDateTime::currentDateTime())), 120);
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().bruto() + q.campo(QStringLiteral("vlDesconto")).asCurrency().bruto() +
                  q.campo(QStringLiteral("vlAcrescimo")).asCurrency().bruto(),
              0);
}

// A till opening as the till operations write it: launch, cash movement,
// open shift and till row, money exact and dates as dates; the shift start
// reads the open shift back.
TEST_P(EsquemaTest, AberturaDeCaixaCabeNasTabelas) {
    auto& c = conexao();
    // A fixed day, not today's, so that the dates read back must have come from dataServidor. A
    // column filled from the clock would show another date.
    const QDate hoje(2026, 3, 14);
    ui::RoteiroAtivo roteiro;
    TRegistroDeEventos registro(c);
    TCaixaOperacoes op(c, registro);
    op.codigoOperador = QStringLiteral("5");
    // The till operations receive the day as text, here "14/03/2026". The date columns compared
    // below show that it was stored as 14 March and that day and month kept their places.
    op.dataServidor = hoje.toString(QStringLiteral("dd/MM/yyyy"));
    op.numeroDoCaixaECF = QStringLiteral("03");
    op.vTurno = QStringLiteral("1");
    // The operations are given a temporary folder of their own, which QTemporaryDir removes at the
    // end of the test. It must stay in scope as long as op may use the path.
    QTemporaryDir pastaDoCaixa;
    op.pastaDoCaixa = pastaDoCaixa.path();
    // The raw amount 1000000 is 100.00. The call returns the text "1" in a database without
    // earlier launches, and the check after it requires that no message was shown.
    EXPECT_EQ(op.salvarSupSangAberturaCaixa(CAIXA_ABERTURA, Currency::deBruto(1000000), QString(), QString(), 0),
              QStringLiteral("1"));
    EXPECT_TRUE(roteiro.mostradas().empty());

    db::Query q(c);
    // M and A carry no join condition, so the reading relies on each of them holding a single row
    // after one opening; a second row would multiply the result. The three columns named vlValor
    // and the two named cd_Caixa get aliases, because fields are looked up by name.
    q.setSQL(QStringLiteral("select L.vlValor, L.dtEmissao, L.cdTipo, M.vlValor as movimento, M.dtData, A.cd_Caixa, "
                            "A.dtCaixa, A.cdTurno, C.vlValor as caixa, C.cd_Caixa as caixaDaLinha from Lancto L, "
                            "MovCaixa M, AbreCupom A, Caixa C where C.dsLancamento = L.dsLancamento"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("vlValor")).asCurrency().bruto(), 1000000);
    EXPECT_EQ(q.campo(QStringLiteral("dtEmissao")).asDate(), hoje);
    EXPECT_EQ(q.campo(QStringLiteral("cdTipo")).asInteger(), 13);
    EXPECT_EQ(q.campo(QStringLiteral("movimento")).asCurrency().bruto(), 1000000);
    EXPECT_EQ(q.campo(QStringLiteral("dtData")).asDate(), hoje);
    // The till was given as the text "03" and is compared as the number 3, in the shift row here
    // and in the till row below.
    EXPECT_EQ(q.campo(QStringLiteral("cd_Caixa")).asInteger(), 3);
    EXPECT_EQ(q.campo(QStringLiteral("dtCaixa")).asDate(), hoje);
    EXPECT_EQ(q.campo(QStringLiteral("cdTurno")).asInteger(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("caixa")).asCurrency().bruto(), 1000000);
    EXPECT_EQ(q.campo(QStringLiteral("caixaDaLinha")).asInteger(), 3);

    // Asks with the same till, day and operator as the opening. If the opening stored one of them
    // in another form, the shift start would not find its own shift.
    const TSituacaoTurno turno = lerSituacaoTurno(c, QStringLiteral("03"), hoje, QStringLiteral("5"));
    EXPECT_TRUE(turno.aberturaNesteCaixa);
    EXPECT_FALSE(turno.ultimoTurnoFechado);
    EXPECT_EQ(turno.vTurno, QStringLiteral("1"));
}

// The executable is published with an insert that names no columns, and a
// newer copy replaces only the version that was read.
TEST_P(EsquemaTest, ProgramaPublicadoNaOrdemDasColunas) {
    QByteArray binario(70000, '\0');
    // The step 7 has no factor in common with 256, so the bytes run through all 256 values before
    // repeating, zero and the high ones included. A column that treated the content as text would
    // cut it short or change it, and at 70000 bytes a 65535-byte limit would show as well.
    for (int i = 0; i < binario.size(); ++i) binario[i] = static_cast<char>(i * 7);
    db::Query q(conexao());
    // The values are matched to the columns by position, so this first publication breaks if a
    // migration changes the order or number of the columns in ProgramasQuorvel.
    q.setSQL(sqlPrimeiraPublicacao());
    q.param(QStringLiteral("cdSistema"), 5).param(QStringLiteral("nrVersao"), QStringLiteral("1.0.0.1"))
        .param(QStringLiteral("dsBinary"), QVariant(binario));
    q.execSQL();
    // Reuses the same query object, so each call sets the statement, binds the code and opens it
    // again. It is called before and after the update.
    const auto lerPublicada = [&] {
        q.setSQL(QStringLiteral("select COALESCE(Flag,0) as nrFlag, nrVersao, dsBinary from ProgramasQuorvel Where "
                                "cdSistema = :cdSistema"));
        q.param(QStringLiteral("cdSistema"), 5);
        q.open();
    };
    lerPublicada();
    ASSERT_FALSE(q.eof());
    // Flag is not among the bound values, yet it has to read back as 1. The COALESCE in the
    // reading would turn a missing value into 0 and fail here.
    EXPECT_EQ(q.campo(QStringLiteral("nrFlag")).asInteger(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("nrVersao")).asString(), QStringLiteral("1.0.0.1"));
    EXPECT_EQ(q.campo(QStringLiteral("dsBinary")).asBytes(), binario);

    // The first byte was 0, so this single change is enough to tell the new content from the
    // published one.
    binario[0] = 'K';
    for (const auto& [lida, gravadas] : {std::pair{QStringLiteral("1.0.0.0"), 0}, std::pair{QStringLiteral("1.0.0.1"), 1}}) {
        q.setSQL(sqlNovaPublicacao());
        q.param(QStringLiteral("cdSistema"), 5).param(QStringLiteral("nrVersao"), QStringLiteral("1.0.0.2"))
            .param(QStringLiteral("dsBinary"), QVariant(binario)).param(QStringLiteral("lida"), lida);
        // execSQL returns the number of rows changed. That count is how a till learns that
        // somebody else published in the meantime, since an update that matches no row raises no
        // error.
        EXPECT_EQ(q.execSQL(), gravadas) << lida.toStdString();
    }
    lerPublicada();
    EXPECT_EQ(q.campo(QStringLiteral("nrVersao")).asString(), QStringLiteral("1.0.0.2"));
    EXPECT_EQ(q.campo(QStringLiteral("dsBinary")).asBytes(), binario);
}

// The columns the comanda merge writes, written by the merge itself: a new
// pre-sale, its items copied and followed up, the counter comandas' order
// progress closed with a NULL-able date and hour.
TEST_P(EsquemaTest, JuncaoDeComandasCabeNasTabelas) {
    auto& c = conexao();
    // Order 10 is a future delivery with a discount and a service value; order 11 has neither and
    // belongs to another person. The differences let the checks show which fields are added up and
    // which come from one of the two.
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, vlValor, nrDesconto, vlServico, cdMesa, "
                              "dsImpresso, entregaFutura) values (10, 4, 30.5, 1.5, 4.23, 0, 'N', 1)"));
    c.executar(QStringLiteral("insert into Orcamento (nrOrcamento, cdPessoa, vlValor, nrDesconto, vlServico, cdMesa, "
                              "dsImpresso) values (11, 9, 11.8, 0, 0, 0, 'N')"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento) values (5, 10)"));
    c.executar(QStringLiteral("insert into comanda (nrComanda, nrOrcamento) values (6, 11)"));
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto) "
                              "values (10, 1, 1, 2, 8.99, 0)"));
    // Both items carry the number 1 within their own orders, so the merge has to renumber them.
    // This one also has a fraction as quantity and a packaging type, which the first item lacks.
    c.executar(QStringLiteral("insert into IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, "
                              "cdTipoEmbalagem) values (11, 1, 2, 1.5, 2.5, 0.25, 3)"));
    // Status 'P' and the filled hour are deliberate starting values: the checks at the end see
    // other ones, which shows that the merge rewrote this row.
    c.executar(QStringLiteral("insert into AndamentoPedido (nrOrcamento, dsStatus, hrChegada) values (10, 'P', 'x')"));

    TJuncaoComandas juncao(c, true);
    // The comandas are passed in order, 5 before 6, each with its order number. The date is given
    // by the caller and becomes the emission date of the new order.
    const TResultadoJuncao r = juncao.juntar(
        {TComandaListada{QStringLiteral("5"), 0, 10}, TComandaListada{QStringLiteral("6"), 0, 11}}, QDate(2026, 3, 14));
    // The new order gets 1 although orders 10 and 11 exist, so the number is not taken from the
    // highest order in the table. The assertion stops the test here because the readings below
    // look for order 1.
    ASSERT_EQ(r.nrOrcamento, 1);

    db::Query q(c);
    q.setSQL(QStringLiteral("select cdPessoa, dsFlag, dtEmissao, nrDesconto, dsImpresso, cdCliente, vlvalor, "
                            "dsFormatacao, vlTaxaEntrega, cdMesa, vlServico from Orcamento where nrOrcamento = 1"));
    q.open();
    ASSERT_FALSE(q.eof());
    // The first comanda listed decides the person: order 10 belongs to 4 and order 11 to 9.
    EXPECT_EQ(q.campo(QStringLiteral("cdPessoa")).asInteger(), 4);
    EXPECT_EQ(q.campo(QStringLiteral("dsFlag")).asString(), QStringLiteral("C"));
    EXPECT_EQ(q.campo(QStringLiteral("dtEmissao")).asDate(), QDate(2026, 3, 14));
    EXPECT_EQ(q.campo(QStringLiteral("nrDesconto")).asCurrency().bruto(), 15000);
    EXPECT_EQ(q.campo(QStringLiteral("dsImpresso")).asString(), QStringLiteral("N"));
    EXPECT_EQ(q.campo(QStringLiteral("cdCliente")).asInteger(), 1);
    // The total is 30.5 + 11.8 = 42.30, stored as 423000 ten-thousandths. The discount checked
    // above is likewise 1.5 + 0, stored as 15000.
    EXPECT_EQ(q.campo(QStringLiteral("vlvalor")).asCurrency().bruto(), 423000);
    EXPECT_EQ(q.campo(QStringLiteral("dsFormatacao")).asString(), QStringLiteral("0"));
    EXPECT_EQ(q.campo(QStringLiteral("vlTaxaEntrega")).asCurrency().bruto(), 0);
    EXPECT_EQ(q.campo(QStringLiteral("cdMesa")).asInteger(), 0);
    EXPECT_EQ(q.campo(QStringLiteral("vlServico")).asCurrency().bruto(), 42300);
    q.setSQL(QStringLiteral("select cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, dsSituacao, dsServico, "
                            "cdTipoEmbalagem from IteOrcamento where nrOrcamento = 1 order by cdIteLcto"));
    q.open();
    QStringList itens;
    // The fields are read by position, in the order of the select. A NULL is written out as a word
    // so that it cannot pass for an empty text, which matters for dsServico and cdTipoEmbalagem.
    for (; !q.eof(); q.next())
        itens << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
                     .arg(q.campo(0).asInteger())
                     .arg(q.campo(1).asInteger())
                     .arg(q.campo(2).asFloat())
                     .arg(q.campo(3).asCurrency().formatar(2), q.campo(4).asCurrency().formatar(2),
                          q.campo(5).asString(), q.campo(6).isNull() ? QStringLiteral("null") : QStringLiteral("set"),
                          q.campo(7).isNull() ? QStringLiteral("null") : q.campo(7).asString());
    // The items keep their quantity, price and discount but are renumbered 1 and 2 in the order of
    // the comandas. The quantities show a point and the money a comma, because arg formats the
    // number and formatar the currency.
    EXPECT_EQ(itens, (QStringList{QStringLiteral("1|1|2|8,99|0,00||null|null"),
                                  QStringLiteral("2|2|1.5|2,50|0,25||null|3")}));
    // One memo row exists for the new order, with nothing after the bar.
    EXPECT_EQ(linhas(c, QStringLiteral("select nrOrcamento, dsMemo from memoOrcamento")), QStringList{QStringLiteral("1|")});
    q.setSQL(QStringLiteral("select dsStatus, dtDataPedido, dsEntregaResidencia, dtUltimaAlteracao from AndamentoPedido "
                            "where nrOrcamento = 1"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsStatus")).asString(), QStringLiteral("E"));
    // Unlike the emission date, which the caller chose, the follow-up row is dated by the current
    // day.
    EXPECT_EQ(q.campo(QStringLiteral("dtDataPedido")).asDate(), QDate::currentDate());
    EXPECT_EQ(q.campo(QStringLiteral("dsEntregaResidencia")).asString(), QStringLiteral("N"));
    EXPECT_FALSE(q.campo(QStringLiteral("dtUltimaAlteracao")).isNull());
    // a future delivery's order progress stays open, without date and hour
    q.setSQL(QStringLiteral("select dsStatus, dtFinalizacao, hrChegada from AndamentoPedido where nrOrcamento = 10"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsStatus")).asString(), QStringLiteral("A"));
    EXPECT_TRUE(q.campo(QStringLiteral("dtFinalizacao")).isNull());
    // The row started with 'x' in this column, so NULL here means that the merge cleared it, and
    // 'A' above that it replaced the 'P'.
    EXPECT_TRUE(q.campo(QStringLiteral("hrChegada")).isNull());
    q.close();

    // the pre-sale is taken by its number bound as text
    q.setSQL(TDAOEmissor::sqlPrevendaTransformada());
    // The number is bound as text against a numeric order number, which has to work on both
    // engines. The new order has not been turned into a sale, so no row comes back.
    q.param(QStringLiteral("numeroPrevenda"), QStringLiteral("1"));
    q.open();
    EXPECT_TRUE(q.eof());
    // An empty optional means that the order was not found. The new order leaves both marks unset,
    // and they must read as false.
    const std::optional<TSituacaoPrevenda> situacao = lerSituacaoPrevenda(c, 1);
    ASSERT_TRUE(situacao.has_value());
    EXPECT_FALSE(situacao->emUso);
    EXPECT_FALSE(situacao->conferido);
    q.setSQL(QStringLiteral("select entregaFutura from Orcamento where nrOrcamento = 1"));
    q.open();
    ASSERT_FALSE(q.eof());
    // Order 10 was a future delivery, but the mark does not pass to the merged order.
    EXPECT_FALSE(q.campo(QStringLiteral("entregaFutura")).asBoolean());
}

namespace {

// The last migration, undone by hand: what it adds goes and its version row
// with it. A new migration makes this fail until its undoing is written here.
constexpr int ULTIMA_MIGRACAO = 55;

// The database as the last migration found it before it ran.
void voltarAntesDaUltimaMigracao(db::Conexao& c) {
    // Undoes the last migration in two steps, its row in the version table and the column it
    // added, then checks that the version is one lower. The assertions return only from this
    // helper, so each caller has to ask HasFatalFailure before going on.
    const db::Migracao& ultima = db::migracoes().back();
    // Checked before anything is removed: with a newer migration in the list, deleting row 55
    // would not lower the version and the tests would start from a state no till ever had.
    ASSERT_EQ(ultima.versao, ULTIMA_MIGRACAO) << "this test undoes the last migration by hand: update it";
    c.executar(QStringLiteral("delete from kelv_versao_esquema where versao = 55"));
    c.executar(QStringLiteral("ALTER TABLE Lancto DROP COLUMN vlCreditoBaixado"));
    ASSERT_EQ(db::versaoDoEsquema(c), ULTIMA_MIGRACAO - 1);
}

// What the last migration adds is there.
bool ultimaMigracaoPresente(db::Conexao& c) {
    // A missing column raises an error when the statement is opened, and that error is the answer
    // false. Any other database failure also reads as false, which makes the expectations that
    // call this fail rather than pass.
    try {
        db::Query q(c);
        q.setSQL(QStringLiteral("select vlCreditoBaixado from Lancto where 1 = 0"));
        q.open();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The count is the measure of "applied once": 0 means that the migration is not recorded, and 2
// that it was recorded twice.
int vezesAplicada(db::Conexao& c, int versao) {
    db::Query q(c);
    q.setSQL(QStringLiteral("select count(*) as n from kelv_versao_esquema where versao = :v"));
    q.param(QStringLiteral("v"), versao);
    q.open();
    return q.campo(QStringLiteral("n")).asInteger();
}

}  // namespace

// Every till brings the schema up to date at its start. Another till that
// applied a migration after this one read the version: this one's step finds
// it applied and does nothing (before, it ran the migration's DDL again and
// the start failed with "table already exists").
TEST_P(EsquemaTest, MigracaoAplicadaPorOutroCaixaDepoisDaLeituraNaoRodaDeNovo) {
    voltarAntesDaUltimaMigracao(conexao());
    if (HasFatalFailure()) return;
    // A second connection to the same database plays the till that gets there first. It finds the
    // version one behind and brings it up to date.
    auto outro = banco().novaConexao();
    EXPECT_EQ(db::prepararEsquema(*outro), db::SituacaoEsquema::Atualizado);
    // Starts as true, the value the check below rejects, so an exception thrown by aplicarMigracao
    // cannot leave behind a result that looks right.
    bool aplicou = true;
    // Calls the single step directly, as a till would that had read the old version before the
    // other one finished. The step has to look at the version again by itself and return false.
    EXPECT_NO_THROW(aplicou = db::aplicarMigracao(conexao(), db::migracoes().back()));
    EXPECT_FALSE(aplicou);
    EXPECT_EQ(vezesAplicada(conexao(), ULTIMA_MIGRACAO), 1);
    EXPECT_TRUE(ultimaMigracaoPresente(conexao()));
    // The first connection also sees the finished work: a complete preparation now has nothing
    // left to do.
    EXPECT_EQ(db::prepararEsquema(conexao()), db::SituacaoEsquema::EmDia);
}

// Two tills started at the same moment after an update, on PostgreSQL: both
// read the version before either applies the migration (the version table is
// held by a third session until both wait). One applies it, the other
// finds it applied; neither start fails, the migration is recorded once.
TEST_P(EsquemaTest, DoisCaixasIniciandoJuntosAplicamAMigracaoUmaVez) {
    if (GetParam() != Motor::PostgreSQL)
        GTEST_SKIP() << "SQLite has no view of who waits; the step above holds the rule on both engines";
    voltarAntesDaUltimaMigracao(conexao());
    if (HasFatalFailure()) return;
    // Four sessions take part: these two tills, one that only watches who is waiting, and the
    // test's own, which holds the lock. The watcher needs a connection of its own because the
    // other three are busy or blocked.
    auto a = banco().novaConexao(QStringLiteral("CaixaA"));
    auto b = banco().novaConexao(QStringLiteral("CaixaB"));
    auto olhar = banco().novaConexao(QStringLiteral("Olhar"));
    conexao().iniciarTransacao();
    // In PostgreSQL this mode still lets plain SELECTs through but stops writers and stronger
    // locks. Both tills can therefore read the old version and then stop before recording the
    // migration. The lock lasts until the transaction ends.
    conexao().executar(QStringLiteral("LOCK TABLE kelv_versao_esquema IN EXCLUSIVE MODE"));

    QString erroA, erroB;
    // An exception that leaves a thread's function ends the whole process, so errors are caught
    // here and handed back as text. Each thread writes only its own string, and the strings are
    // read after the joins, so no lock is needed.
    auto iniciar = [](db::Conexao* c, QString* erro) {
        try {
            db::prepararEsquema(*c);
        } catch (const std::exception& e) {
            *erro = QString::fromUtf8(e.what());
            // An empty text means success to the checks below, so an error without a message gets
            // a word of its own.
            if (erro->isEmpty()) *erro = QStringLiteral("falhou");
        }
    };
    std::thread ta(iniciar, a.get(), &erroA);
    std::thread tb(iniciar, b.get(), &erroB);
    // Bounded: both sessions waiting on a lock (or the bound spent).
    const int esperando = esperarSessoesEmBloqueio(*olhar, 2);
    // Has to come before the joins: while the lock is held neither till can finish, and join would
    // wait forever.
    conexao().confirmarTransacao();
    ta.join();
    tb.join();
    // Checked only after both joins, and with EXPECT, because leaving the function with a thread
    // still running would end the process. A count below 2 means that the tills did not meet, and
    // the rest would prove little.
    EXPECT_EQ(esperando, 2);
    EXPECT_EQ(erroA, QString());
    EXPECT_EQ(erroB, QString());
    EXPECT_EQ(vezesAplicada(conexao(), ULTIMA_MIGRACAO), 1);
    EXPECT_TRUE(ultimaMigracaoPresente(conexao()));
}

// A till's start whose migration COMMIT loses its answer (PostgreSQL through
// the suite's proxy; SQLite cannot lose one): that start fails, and the
// next start finds the migration applied once (the COMMIT arrived) or
// applies it once (it did not).
TEST_P(EsquemaTest, MigracaoComARespostaDoCommitPerdidaAplicadaUmaVez) {
    if (GetParam() != Motor::PostgreSQL) GTEST_SKIP() << "SQLite cannot lose an answer";
    // The two cuts lead to opposite states. If the COMMIT reached the server the migration stands,
    // and the next start finds it up to date. If it did not, the server drops the open transaction
    // and the next start applies it.
    const struct {
        const char* nome;
        ProxyPostgres::Corte corte;
        db::SituacaoEsquema depois;
    } casos[] = {{"o COMMIT chegou", ProxyPostgres::Corte::DepoisDeChegar, db::SituacaoEsquema::EmDia},
                 {"o COMMIT não chegou", ProxyPostgres::Corte::AntesDeChegar, db::SituacaoEsquema::Atualizado}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Repeated in each round, because the previous one ends with the migration applied.
        voltarAntesDaUltimaMigracao(conexao());
        if (HasFatalFailure()) return;
        // Created before the till's connection, so at the end of the round the connection is
        // destroyed first and the proxy it runs through afterwards.
        const std::unique_ptr<ProxyPostgres> proxy = proxyNaFrente(banco().stringConexao());
        ASSERT_TRUE(proxy->indisponivel().isEmpty()) << proxy->indisponivel().toStdString();
        const std::unique_ptr<db::Conexao> caixa = caixaPeloProxy(banco().stringConexao(), *proxy);
        caixa->definirTempoLimite(5);
        caixa->abrir();
        // Set only after the connection is open, so that the cut falls on the preparation and not
        // on something sent while opening.
        proxy->cortarNo("COMMIT", c.corte);
        EXPECT_ANY_THROW(db::prepararEsquema(*caixa));
        // Proves that the start failed because of the cut. Without this check some other error
        // would satisfy the expectation above just as well.
        EXPECT_EQ(proxy->cortesFeitos(), 1);
        // A direct connection, not through the proxy, plays the next start; its result tells which
        // of the two states the server was left in.
        auto outra = banco().novaConexao(QStringLiteral("Seguinte"));
        EXPECT_EQ(db::prepararEsquema(*outra), c.depois);
        EXPECT_EQ(vezesAplicada(conexao(), ULTIMA_MIGRACAO), 1);
        EXPECT_TRUE(ultimaMigracaoPresente(conexao()));
    }
}

// A start stopped in the middle of a migration (here a statement of it
// that fails after the ones before it ran: a table made, a column added, a
// row moved; a kill or a lost connection leaves the same), on both engines:
// nothing of it stays, the version is the one before, and the next start
// applies it whole, once.
TEST_P(EsquemaTest, MigracaoInterrompidaNoMeioNaoDeixaNadaEAplicaDeNovoInteira) {
    const int antes = db::versaoDoEsquema(conexao());
    // Four statements of different kinds, so that each leaves a trace of its own: a table, a row,
    // a column and a changed counter. The byte arrays are named variables because the migrations
    // below receive only a pointer into them.
    const QByteArray comum = "CREATE TABLE KelvMeio (cdMeio INTEGER NOT NULL, dsMeio VARCHAR(10));\n"
                             "INSERT INTO KelvMeio (cdMeio, dsMeio) VALUES (1, 'um');\n"
                             "ALTER TABLE Lancto ADD COLUMN dsMeio VARCHAR(10);\n"
                             "UPDATE Sequencial SET nrTef = COALESCE(nrTef, 0) + 1000;\n";
    // The failing statement is the last one, so the four before it have already run when the error
    // comes. Both engines can undo table changes inside a transaction, and the checks rely on
    // that.
    const QByteArray comFalha = comum + "INSERT INTO KelvTabelaQueNaoExiste (a) VALUES (1);\n";
    const QStringList sequencial =
        linhas(conexao(), QStringLiteral("select cdCodigo, nrTef from Sequencial order by cdCodigo"));
    // What the whole migration leaves in the counter (moved once).
    const QStringList movido = linhas(
        conexao(), QStringLiteral("select cdCodigo, COALESCE(nrTef, 0) + 1000 from Sequencial order by cdCodigo"));
    // Takes the number after the last recorded one and is applied directly, without entering the
    // program's own list of migrations.
    const db::Migracao interrompida{antes + 1, "Meio", comFalha.constData()};
    EXPECT_ANY_THROW(db::aplicarMigracao(conexao(), interrompida));
    // An open transaction left on the connection would make the readings below look at unfinished
    // work and could keep the next till waiting.
    EXPECT_FALSE(conexao().emTransacao());
    EXPECT_EQ(db::versaoDoEsquema(conexao()), antes);
    EXPECT_FALSE(db::tabelaExiste(conexao(), QStringLiteral("KelvMeio")));
    // The added column must be gone, so naming it has to raise an error. The same statement is
    // expected to work after the whole migration has run.
    EXPECT_ANY_THROW(linhas(conexao(), QStringLiteral("select dsMeio from Lancto where 1 = 0")));
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select cdCodigo, nrTef from Sequencial order by cdCodigo")), sequencial);

    // The next start, on another connection, with the migration mended.
    auto seguinte = banco().novaConexao(QStringLiteral("Seguinte"));
    // The same version number and name as the failed one, without its last statement. It can be
    // applied only if the failed attempt left no version row.
    const db::Migracao inteira{antes + 1, "Meio", comum.constData()};
    EXPECT_TRUE(db::aplicarMigracao(*seguinte, inteira));
    // The second call finds the version recorded and answers false. Had it run again, creating the
    // table would fail, or the counter would move a second time.
    EXPECT_FALSE(db::aplicarMigracao(*seguinte, inteira));
    EXPECT_EQ(db::versaoDoEsquema(*seguinte), antes + 1);
    EXPECT_EQ(vezesAplicada(*seguinte, antes + 1), 1);
    // A single row shows that the insert of the interrupted attempt did not survive next to this
    // one.
    EXPECT_EQ(linhas(*seguinte, QStringLiteral("select cdMeio, dsMeio from KelvMeio")).size(), 1);
    EXPECT_NO_THROW(linhas(*seguinte, QStringLiteral("select dsMeio from Lancto where 1 = 0")));
    EXPECT_EQ(linhas(*seguinte, QStringLiteral("select cdCodigo, nrTef from Sequencial order by cdCodigo")),
              movido);
}

// Runs each test of the group once per engine. The last argument builds the part of the test's
// name that tells the engines apart.
INSTANTIATE_TEST_SUITE_P(Bancos, EsquemaTest, ::testing::Values(Motor::SQLite, Motor::PostgreSQL), nomeDoMotorNoTeste);

// --- the demo data -------------------------------------------------------------

class DadosDemoTest : public TesteEmBanco {
protected:
    // Asks for the schema and, on top of it, the demonstration rows. The tests of this group
    // expect particular codes and names from those rows.
    BancoDeTeste::Opcoes opcoesDoBanco() const override { return {.esquema = true, .demo = true}; }
};

TEST_P(DadosDemoTest, LojaConfiguradaParaVender) {
    db::Query q(conexao());
    q.setSQL(QStringLiteral("Select * From Configuracao WHERE cdConfiguracao = 1 "));
    q.open();
    ASSERT_FALSE(q.eof());
    // Only the settings that later steps depend on are compared one by one. The loop further down
    // covers the remaining columns of the list by asking just for a value.
    EXPECT_EQ(q.campo(QStringLiteral("nmEmpresa")).asString(), QStringLiteral("KELV DEMONSTRACAO LTDA"));
    EXPECT_TRUE(cnpjValido(q.campo(QStringLiteral("dsCGC")).asString())) << q.campo(QStringLiteral("dsCGC")).asString().toStdString();
    EXPECT_EQ(q.campo(QStringLiteral("dsUf")).asString(), QStringLiteral("SP"));
    EXPECT_EQ(q.campo(QStringLiteral("Codigo_Municipio")).asString(), QStringLiteral("3550308"));
    EXPECT_EQ(q.campo(QStringLiteral("tpEmpresa")).asString(), QStringLiteral("N"));
    EXPECT_EQ(q.campo(QStringLiteral("dsGaveta")).asString(), QStringLiteral("N"));
    EXPECT_EQ(q.campo(QStringLiteral("CasasPreco")).asInteger(), 2);
    EXPECT_EQ(q.campo(QStringLiteral("CasasQtd")).asInteger(), 3);
    EXPECT_DOUBLE_EQ(q.campo(QStringLiteral("dsPorcDesconto")).asFloat(), 10);
    EXPECT_GT(q.campo(QStringLiteral("nrMaxQtd")).asFloat(), 1);
    EXPECT_EQ(q.campo(QStringLiteral("Campo_17")).asInteger(), 2);  // homologation
    // every setting the shift start copies has a value (only the logo is absent)
    QStringList vazios;
    // Takes the column list of Configuracao from the first entry of TABELAS, so that entry has to
    // stay first. The text is split at the commas and each name trimmed; the comparison with
    // LogoMarca ignores case.
    for (const QString& coluna : QString::fromUtf8(TABELAS[0].colunas).split(QLatin1Char(','))) {
        const QString c = coluna.trimmed();
        if (c.compare(u"LogoMarca", Qt::CaseInsensitive) != 0 && q.campo(c).isNull()) vazios << c;
    }
    EXPECT_TRUE(vazios.isEmpty()) << vazios.join(QLatin1Char(' ')).toStdString();
    // The reading had one row for code 1, and there must not be a second, since a reader that
    // takes the first row would then depend on their order.
    q.next();
    EXPECT_TRUE(q.eof());

    EXPECT_EQ(linhas(conexao(), QStringLiteral("Select dsUf, nrIcms From Estado Where dsUf in ('SP', 'RJ', 'MG') order by dsUf")),
              (QStringList{QStringLiteral("MG|18"), QStringLiteral("RJ|20"), QStringLiteral("SP|18")}));
    for (const QString& dsCnpj : linhas(conexao(), QStringLiteral("select dsCNPJ from CONTABILISTA")))
        EXPECT_TRUE(cnpjValido(dsCnpj)) << dsCnpj.toStdString();
}

TEST_P(DadosDemoTest, OperadorEntraComPermissaoDeLoginEDesconto) {
    // the demo passwords ("123" and "456") are stored as the login compares them
    const auto senha = [](const char* digitada) {
        // Encodes the typed password and cuts the result to the stored length. The look-ups below
        // compare this form, so the full encoded text might not match a stored value that was cut.
        return codificarSenha(QString::fromLatin1(digitada), QStringLiteral("C")).left(TAMANHO_SENHA_CODIFICADA);
    };
    const TPermissoesDoUsuario caixa = lerPermissoesDoUsuario(conexao(), QStringLiteral("CAIXA"), senha("123"));
    ASSERT_TRUE(caixa.encontrado);
    TTabelaPermissoes permissoes;
    // The rows read at login are loaded into a permission table, and the questions are put to that
    // table, so the reading and the interpretation of the rows are both exercised.
    permissoes.carregar(caixa.linhas);
    EXPECT_TRUE(permissoes.possuiPermissao(permissao::USAR_PROGRAMA, QStringLiteral("V")));
    EXPECT_TRUE(permissoes.possuiPermissao(permissao::DESCONTO_DENTRO_DO_LIMITE, QStringLiteral("V")));
    // cancelling asks the supervisor
    EXPECT_FALSE(permissoes.possuiPermissao(permissao::CANCELAR_VENDA_OU_ITEM, QStringLiteral("0")));
    EXPECT_FALSE(permissoes.possuiPermissao(permissao::DESCONTO_ACIMA_DO_LIMITE, QStringLiteral("0")));
    // The person's code comes as text from the login and goes into the statement as a number. A
    // code that is not numeric would become 0, find nobody and fail the comparison. The inner
    // joins also require the person to be an employee with a role.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select P.nmPessoa, P.Ser, G.nmCargo from Pessoa P inner join Funcionario F "
                                               "on F.cdPessoa = P.cdPessoa inner join Cargo G on G.cdCargo = F.cdCargo "
                                               "where P.cdPessoa = %1").arg(caixa.cdPessoa.toInt())),
              QStringList{QStringLiteral("ANA CAIXA|U|CAIXA")});

    // the supervisor releases what the operator may not do
    for (const char* tag : {"612", "615", "617", "629", "632", "852"}) {
        // Each permission is asked of the supervisor by itself, with the user and the encoded
        // password, as a separate release. The tag is printed with a failure, so it is clear which
        // one was refused.
        const TLiberacaoSupervisor r =
            verificarLiberacaoSupervisor(conexao(), QStringLiteral("GERENTE"), senha("456"), QString::fromLatin1(tag));
        EXPECT_TRUE(r.concedida) << tag;
        // A release also names who gave it, and a code of 0 would leave it without a person.
        EXPECT_GT(r.cdPessoa, 0) << tag;
    }
    EXPECT_EQ(linhas(conexao(), sqlUsuariosEmMaiusculas()), (QStringList{QStringLiteral("CAIXA"), QStringLiteral("GERENTE")}));
}

TEST_P(DadosDemoTest, PessoasDaDemonstracao) {
    auto& c = conexao();
    // the default consumer, as the sale screen and the comanda merge look it up
    const ConsumidorPadrao consumidor = buscarConsumidorPadrao(c);
    EXPECT_EQ(consumidor.codigo, 1);
    EXPECT_EQ(consumidor.nome, QStringLiteral("CONSUMIDOR FINAL"));
    // The second way to find the default consumer has to lead to the same person as the first, or
    // a merged order and a sale would name different ones.
    EXPECT_EQ(TJuncaoComandas::getCodigoConsumidor(c), 1);
    // customers with tax numbers, as the customer look-up reads them
    db::Query q(c);
    // One statement serves both kinds of customer: CPF_CNPJ holds the CPF of a person marked 'F'
    // and the CNPJ of one marked 'J'. Customer 2 covers the first case and customer 3 the second,
    // each with the check that fits its number.
    q.setSQL(TDAOCliente::sqlCliente(true));
    q.param(QStringLiteral("codigoCliente"), 2);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("existir")).asString(), QStringLiteral("F"));
    EXPECT_TRUE(cpfValido(q.campo(QStringLiteral("CPF_CNPJ")).asString()));
    EXPECT_GT(q.campo(QStringLiteral("idFator")).asInteger(), 0);  // a loyalty member
    EXPECT_TRUE(q.campo(QStringLiteral("dtFidelizacao")).asDate().isValid());
    q.setSQL(TDAOCliente::sqlCliente(true));
    q.param(QStringLiteral("codigoCliente"), 3);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("existir")).asString(), QStringLiteral("J"));
    EXPECT_TRUE(cnpjValido(q.campo(QStringLiteral("CPF_CNPJ")).asString()));
    // The final consumer has its row (the NFC-e identification finds it)
    // and no CPF; every other person's CPF is valid.
    EXPECT_EQ(linhas(c, QStringLiteral("select cdPessoa from P_Fisica where dsCPF is null")),
              QStringList{QStringLiteral("1")});
    // People without a CPF are left out here because the line above has already pinned them down
    // to person 1. Each number that is present must have valid check digits.
    for (const QString& cpf : linhas(c, QStringLiteral("select dsCPF from P_Fisica where dsCPF is not null")))
        EXPECT_TRUE(cpfValido(cpf)) << cpf.toStdString();
    for (const QString& cnpj : linhas(c, QStringLiteral("select CGC from P_Juridica")))
        EXPECT_TRUE(cnpjValido(cnpj)) << cnpj.toStdString();

    // the sellers' combo: active employees by role
    QComboBox vendedores;
    preencherComboFuncionarios(c, &vendedores, true);
    QStringList nomes;
    // An entry's text starts with the name, followed by " | " and more; only the part before the
    // first separator is compared.
    for (int i = 0; i < vendedores.count(); ++i) nomes << vendedores.itemText(i).section(QStringLiteral(" | "), 0, 0);
    // The order is part of the expectation, and so is the absence of other employees.
    EXPECT_EQ(nomes, (QStringList{QStringLiteral("ANA CAIXA"), QStringLiteral("JOAO VENDEDOR")}));
    // the main address of a customer, with the neighbourhood's delivery fee
    q.setSQL(TDAOEndereco::sqlEnderecoPrincipal());
    q.param(QStringLiteral("cdPessoa"), 2);
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.campo(QStringLiteral("dsCidade")).asString(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(q.campo(QStringLiteral("cdMunicipio")).asString(), QStringLiteral("3550308"));
    // Kept in a variable before the query object is given its next statement, which replaces the
    // reading this value comes from.
    const int cdBairro = q.campo(QStringLiteral("cdBairro")).asInteger();
    q.setSQL(TDAOEndereco::sqlTaxaEntrega());
    q.param(QStringLiteral("cdBairro"), cdBairro);
    q.open();
    ASSERT_FALSE(q.eof());
    // The raw value 75000 is a delivery fee of 7.50.
    EXPECT_EQ(q.campo(QStringLiteral("vlTaxa")).asCurrency().bruto(), 75000);
}

// Every product can be found by the full product record (inner joins with
// its rate and its promotion row) and has what a sale line needs.
TEST_P(DadosDemoTest, ProdutosProntosParaVenda) {
    auto& c = conexao();
    EXPECT_GE(contar(c, QStringLiteral("select count(*) from Produto where dsAtivo = 'S'")), 15);
    // Finds products that the inner joins of the product record would silently leave out. The left
    // joins keep each product, and a NULL from the other side shows which link is missing. The
    // last conditions catch a price that is not positive and a missing item type.
    const QString incompletos = QStringLiteral(
        "select P.cdProduto from Produto P left join Aliquotas A on A.dsCodtributacao = P.dsCodtributacao "
        "left join ItePromocao I on I.cdProduto = P.cdProduto left join Unidade U on U.dsUnidade = P.dsUnidade "
        "left join ClFiscal F on F.cdCodigo = P.cdClassificacaoFiscal left join Fornecedor FO on FO.cdPessoa = "
        "P.cdPessoa left join Pessoa FA on FA.cdPessoa = P.cdPessoa_1 left join Grupo G on G.cdGrupo = P.cdGrupo "
        "left join CFOP CD on CD.cdCFOP = P.dsCFOPD left join CFOP CF on CF.cdCFOP = P.dsCFOPF "
        "left join CodigoST S on S.dsSituacaoTributaria = P.dsSituacaoTributaria "
        "where A.dsCodTributacao is null or I.cdProduto is null or U.dsUnidade is null or F.cdCodigo is null or "
        "FO.cdPessoa is null or FA.cdPessoa is null or G.cdGrupo is null or CD.cdCFOP is null or CF.cdCFOP is null "
        "or S.dsSituacaoTributaria is null or P.vlPreco <= 0 or P.dsTIPO_ITEM is null");
    // The statement returns the codes of the faulty products, so a failure prints them instead of
    // just a number.
    EXPECT_EQ(linhas(c, incompletos), QStringList{});

    db::Query q(c);
    q.setSQL(QStringLiteral("select cdProduto, cdFabricante, cEAN, dsSituacaoTributaria from Produto"));
    q.open();
    int comEan = 0;
    for (; !q.eof(); q.next()) {
        const QString barras = q.campo(QStringLiteral("cdFabricante")).asString();
        const QString ean = q.campo(QStringLiteral("cEAN")).asString();
        SCOPED_TRACE(q.campo(QStringLiteral("cdProduto")).asString().toStdString());
        // A manufacturer code is checked as a bar code only when it has 13 characters; other
        // lengths are taken as codes of another kind and pass.
        if (barras.size() == 13) {
            EXPECT_TRUE(ean13Valido(barras)) << barras.toStdString();
        }
        // An empty bar code is allowed for a product, but one that is present has to be valid. The
        // counter makes sure that enough products have one for the sale screen to be tried out.
        if (!ean.isEmpty()) {
            EXPECT_TRUE(ean13Valido(ean)) << ean.toStdString();
            ++comEan;
        }
        EXPECT_EQ(q.campo(QStringLiteral("dsSituacaoTributaria")).asString().size(), 3);  // normal regime
    }
    EXPECT_GE(comEan, 12);
    EXPECT_GE(contar(c, QStringLiteral("select count(*) from Produto where dsCFOPD = '5102'")), 10);
    // value(0) gives an empty text when the table has no rows, which the check refuses for its
    // length. An index would stop the test run instead.
    EXPECT_TRUE(ean13Valido(linhas(c, QStringLiteral("select cdAdicional from CodAdicional")).value(0)));

    // a bar code finds its product (item entry's look-up), the unit of a
    // packet may not be split (the product record's reading of the unit)
    TConsultaProduto consulta(c);
    // Asserted, because the following lines use the product that the look-up holds; without a
    // match there would be none to read.
    ASSERT_TRUE(consulta.consultar(QStringLiteral("7899999000015"), tiposItemVenda(), porCodigoBarras));
    EXPECT_EQ(consulta.produto()->cdProduto, 1);
    q.setSQL(TDAOProduto::sqlFracionado());
    // The unit is trimmed and put in capitals before it is bound, because the engine compares the
    // text exactly and a padded or lower-case unit would find no row.
    q.param(QStringLiteral("UNIDADE"), consulta.produto()->dsUnidade.trimmed().toUpper());
    q.open();
    ASSERT_FALSE(q.eof());
    // Mind the direction of this mark: true means that the unit is sold whole only. The scale test
    // below expects false for KG, which may be sold in fractions.
    EXPECT_TRUE(q.campo(QStringLiteral("fracionado")).asBoolean());
}

TEST_P(DadosDemoTest, ProdutoPesadoPelaEtiquetaDaBalanca) {
    // The last digit is the usual check digit: 6 + 3 * 6 = 24, and 10 - 4 gives 6. The five digits
    // before it, 01500, carry the weight.
    const QString etiqueta = QStringLiteral("2000013015006");  // 1,500 kg
    ASSERT_TRUE(ean13Valido(etiqueta));
    // The label goes first to the step that chooses how to search. What it returns, a code and a
    // mode, is what the look-up below uses; the label as printed is not searched for.
    const TRoteiroConsulta roteiro = escolherRoteiroConsulta(etiqueta, PerfilInstalacao{});
    ASSERT_TRUE(roteiro.etiquetaBalanca);
    TConsultaProduto consulta(conexao());
    ASSERT_TRUE(consulta.consultar(roteiro.codigoProcura, tiposItemVenda(), roteiro.modo));
    EXPECT_EQ(consulta.produto()->dsUnidade, QStringLiteral("KG"));
    // A default Currency is zero, so this asks for a price above zero, without which a weighed
    // item would have no value.
    EXPECT_GT(consulta.produto()->vlPreco, Currency());
    db::Query q(conexao());
    q.setSQL(TDAOProduto::sqlFracionado());
    q.param(QStringLiteral("UNIDADE"), QStringLiteral("KG"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_FALSE(q.campo(QStringLiteral("fracionado")).asBoolean());  // may be sold in fractions
}

TEST_P(DadosDemoTest, ServicoComIss) {
    // The single expected row also says that the demonstration data has one product with a service
    // rate. Its CFOP leaves the stock alone, hence the 0. The same cdClassificacaoFiscal is looked
    // up here in ClServico and in ClFiscal by the check of complete products, so the service's
    // code has to exist in both.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("select P.dsTIPO_ITEM, A.dsFlag, A.vlValor, C.FL_AlterarEstoque, S.cdClassificacao "
                                               "from Produto P inner join Aliquotas A on A.dsCodTributacao = "
                                               "P.dsCodTributacao inner join CFOP C on C.cdCFOP = P.dsCFOPD inner join "
                                               "ClServico S on S.cdAtividade = P.cdClassificacaoFiscal where A.dsFlag = 'S'")),
              QStringList{QStringLiteral("09|S|5|0|26.01")});
    // The state's nrISS is 5 as well, the same value as the service's rate above.
    EXPECT_EQ(linhas(conexao(), QStringLiteral("Select dsUf, nrICMS, nrISS From Estado Where dsUf = 'SP'")),
              QStringList{QStringLiteral("SP|18|5")});
}

// A kit's components carry their value in one kit (the view the item rules read).
TEST_P(DadosDemoTest, VisaoDeMontagemValorizaOsComponentes) {
    // Kit 100 is made for this test from two units of product 3 and one of product 4. The
    // different quantities show whether the view multiplies the price or just repeats it.
    conexao().executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (100, 3, 2)"));
    conexao().executar(QStringLiteral("insert into Formula (cdProduto, cdProdFormula, nrQtd) values (100, 4, 1)"));
    db::Query q(conexao());
    q.setSQL(TRegrasItem::sqlComponentesDoKit());  // the kit's addition reads the view so
    q.param(QStringLiteral("CODIGO"), 100);
    q.open();
    // Keyed by the component's code, so the comparison does not depend on the order in which the
    // engine returns the rows. keys() gives them in ascending order.
    QMap<int, std::pair<std::int64_t, std::int64_t>> valores;  // component: retail, wholesale
    for (; !q.eof(); q.next())
        valores[q.campo(QStringLiteral("cdProdFormula")).asInteger()] = {
            q.campo(QStringLiteral("vlItemVarejo")).asCurrency().bruto(),
            q.campo(QStringLiteral("vlItemAtacado")).asCurrency().bruto()};
    // Asserted before the values are read, because asking a QMap for a missing key with brackets
    // would quietly add a zero entry.
    ASSERT_EQ(valores.keys(), (QList<int>{3, 4}));
    // 49.80 for two units is 24.90 each, and the wholesale 47.00 below is 23.50 each. Product 4
    // enters with one unit, so its 8.49 is the price of a single one.
    EXPECT_EQ(valores[3].first, 498000);
    EXPECT_EQ(valores[3].second, 470000);
    EXPECT_EQ(valores[4].first, 84900);
}

// The store starts without sales and without an open shift, its two
// pre-sales (a pre-sale and a service order) open and free; the promotion
// update of the login leaves the running promotion alone.
TEST_P(DadosDemoTest, LojaSemMovimento) {
    auto& c = conexao();
    for (const char* tabela : {"AbreCupom", "Lancto", "IteLcto", "Parcela", "Caixa", "Recibo", "LogEventos"})
        EXPECT_EQ(contar(c, QStringLiteral("select count(*) from %1").arg(QString::fromLatin1(tabela))), 0) << tabela;
    // pre-sale 1001 and O.S. 1002, comandas 11 and 12 (pre-sales 901, 902)
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from Orcamento where dsImpresso = 'N' and dsEmUso = 'N'")), 4);
    // Compared with the count above, this shows that no order lies outside the open and free ones.
    // The check that follows could not show it alone, because a NULL in dsImpresso does not
    // satisfy <> 'N'.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from Orcamento")), 4);
    // the back office's open launches wait to be sold: none is invoiced
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from Orcamento where dsImpresso <> 'N'")), 0);
    // The counter still stands at 0 although orders exist: the demonstration orders have numbers
    // of their own and did not draw them from it.
    EXPECT_EQ(linhas(c, QStringLiteral("select cdCodigo, nrPedidos from Sequencial")), QStringList{QStringLiteral("1|0")});

    // Covers the promotion mark, the price and both dates, in a fixed order, so that any of them
    // changed by the update shows in the comparison.
    const QString promocoes = QStringLiteral(
        "select cdProduto, dsPromocao, vlPreco, dtInicio, dtFim from ItePromocao order by cdProduto");
    const QStringList antes = linhas(c, promocoes);
    // Run with the real current date, so the demonstration promotion has to be valid on the day of
    // the test. The routine answers with an empty text.
    EXPECT_EQ(atualizarPromocoes(c, QDate::currentDate()), QString());
    EXPECT_EQ(linhas(c, promocoes), antes);
    db::Query q(c);
    q.setSQL(QStringLiteral("Select dsPromocao, vlPreco From ItePromocao Where cdProduto = :codigo"));
    // The product's code is bound as text, although the column holds numbers; both engines have to
    // accept it.
    q.param(QStringLiteral("codigo"), QStringLiteral("9"));
    q.open();
    EXPECT_EQ(q.campo(QStringLiteral("dsPromocao")).asString(), QStringLiteral("S"));
    // The promotion of product 9 is still on after the update, at 2.49.
    EXPECT_EQ(q.campo(QStringLiteral("vlPreco")).asCurrency().bruto(), 24900);
}

// Table 2 holds two open comandas, as the comanda selection finds them.
TEST_P(DadosDemoTest, DuasComandasNaMesaDois) {
    auto& c = conexao();
    // The table and the comanda's number, given as text, lead to the order behind it. Two comandas
    // on one table must lead to two different orders.
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 2, QStringLiteral("11")), 901);
    EXPECT_EQ(TJuncaoComandas::buscarOrcamentoComanda(c, 2, QStringLiteral("12")), 902);
    EXPECT_EQ(linhas(c, QStringLiteral("select emUso from Mesa where cdMesa = 2")), QStringList{QStringLiteral("1")});
    // Counts the items of both orders together, so neither the table nor the comandas are shown
    // without something to sell.
    EXPECT_EQ(contar(c, QStringLiteral("select count(*) from IteOrcamento where nrOrcamento in (901, 902)")), 3);
}

INSTANTIATE_TEST_SUITE_P(Bancos, DadosDemoTest, ::testing::Values(Motor::SQLite, Motor::PostgreSQL), nomeDoMotorNoTeste);

// Two tills of a new version started at once on a new SQLite file (two
// connections, as two processes hold it): every migration is applied once,
// by one of them; the other starts too or is told the file is busy, and the
// version table lists each version once.
TEST(EsquemaNovoDeDoisCaixas, SqliteNovoPreparadoPorDoisAoMesmoTempo) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // Several rounds, because which till gets ahead is a matter of timing. Each round uses a new
    // file, since a prepared one would leave nothing to compete for.
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE(rodada);
        const QString arquivo = pasta.filePath(QStringLiteral("novo%1.db").arg(rodada));
        const QString conexao = QStringLiteral("Provider=SQLite;Data Source=") + arquivo;
        // One slot for each thread, read only after both have been joined.
        QString erros[2];
        // Meeting point of the two threads: each counts itself in once its file is open, and
        // neither starts preparing until both are there. Without it the first could be done before
        // the second began.
        std::atomic<int> prontos{0};
        auto iniciar = [&](int i) {
            // Each till counts itself ready once, also when its opening
            // failed, and the meeting is bounded: a failure is reported by
            // the assertions below, never a test that waits forever.
            bool contado = false;
            auto pronto = [&] {
                // The count may be asked for twice by the same till, after opening and again in
                // the catch. The flag keeps one till from being taken for two, which would end the
                // meeting too early.
                if (!contado) ++prontos;
                contado = true;
            };
            try {
                // The connection's name includes the round and the till, so the two live ones
                // never share a name.
                db::Conexao c(QStringLiteral("CaixaNovo%1_%2").arg(rodada).arg(i));
                c.definirStringConexao(conexao);
                c.abrir();
                pronto();
                // If the other till has not shown up within 60 seconds, this one goes ahead alone
                // and the checks after the joins judge the result.
                const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (prontos.load() < 2 && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
                db::prepararEsquema(c);
            } catch (const std::exception& e) {
                // A till whose opening failed never reached the count above. Counting it here
                // releases the other one at once instead of letting it wait out the minute.
                pronto();
                erros[i] = QString::fromUtf8(e.what());
                if (erros[i].isEmpty()) erros[i] = QStringLiteral("falhou");
            }
        };
        std::thread a(iniciar, 0), b(iniciar, 1);
        a.join();
        b.join();
        // One of them prepares the file; the other either finds it prepared
        // or is told the truth while the first holds it, and tries again.
        const QString ocupado = QStringLiteral("O banco de dados está ocupado por outro caixa. Tente novamente.");
        // One error text alone is accepted, the one that says the file is busy. Something like a
        // table that already exists would mean that a migration ran twice.
        for (const QString& erro : erros)
            EXPECT_TRUE(erro.isEmpty() || erro == ocupado) << erro.toStdString();
        // Being told to try again is acceptable for one till only: if both gave up, nobody would
        // have prepared the file.
        EXPECT_TRUE(erros[0].isEmpty() || erros[1].isEmpty());
        // A third connection, opened after both threads have ended, reads what is really stored in
        // the file.
        db::Conexao olhar(QStringLiteral("OlharNovo%1").arg(rodada));
        olhar.definirStringConexao(conexao);
        olhar.abrir();
        EXPECT_EQ(db::versaoDoEsquema(olhar), db::migracoes().back().versao);
        db::Query q(olhar);
        // The two counts catch different mistakes. A version recorded twice raises n but not d,
        // and a skipped one lowers both. Only when both equal the length of the migration list was
        // each version recorded exactly once.
        q.setSQL(QStringLiteral("select count(*) as n, count(distinct versao) as d from kelv_versao_esquema"));
        q.open();
        EXPECT_EQ(q.campo(QStringLiteral("n")).asInteger(), qint64(db::migracoes().size()));
        EXPECT_EQ(q.campo(QStringLiteral("d")).asInteger(), qint64(db::migracoes().size()));
    }
}

} // namespace arquivo_EsquemaTest
