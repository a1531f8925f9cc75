#include "platform/db/Esquema.h"

namespace db {

// The shop's tables as the foundation and the sale screen read and write
// them, for the SQLite and PostgreSQL databases this program creates (on SQL
// Server they already exist and are shared with the other programs of the
// retail system). Names keep the shared database's spelling; both engines
// compare unquoted names case-insensitively. No foreign keys: the shared
// tables are loosely coupled.
//
// Type conventions:
//  - amounts, prices, costs and totals: MONEY marker, NUMERIC(18,4);
//  - rates, percentages, quantities and weights: FLOAT marker, unless the
//    code reads them as Currency (then NUMERIC(18,4) as well);
//  - dates and date-times: DATETIME marker;
//  - flags written as text ("S"/"N", "X"): VARCHAR(1);
//  - flags the statements compare with numbers ("finalizada = 0",
//    "emUso = 1", "dsOcultarLote <> 1", "isnull(x,0) = 1"; bit columns in
//    the shared database): SMALLINT 0/1, never BOOLEAN, because PostgreSQL
//    refuses to compare a boolean with an integer;
//  - person codes (cdPessoa, cdPessoa_1, cdCliente, cdComissao ...):
//    INTEGER everywhere. The code keeps some of them as short texts (the
//    operator code of five characters, dest._CODIGO) and binds them as text,
//    which both engines convert into the integer column;
//  - launch numbers (dsLancamento): text, six digits with leading zeros
//    for sales, up to ten characters for the card receivables;
//  - municipality codes kept as text (Configuracao.Codigo_Municipio,
//    Endereco.cdMunicipio and cdCidade): the code reads them with a
//    fallback for non-numeric text, and ISNULL(E.cdMunicipio, Codigo_Municipio)
//    needs both sides of one type.
extern const Migracao V001_FUNDACAO = {1, "Fundação", R"SQL(
-- ---------------------------------------------------------------------------
-- Store settings, users, permissions, counters, event log
-- ---------------------------------------------------------------------------
CREATE TABLE Configuracao (
  cdConfiguracao INTEGER NOT NULL PRIMARY KEY,
  nmEmpresa VARCHAR(60),
  dsRazaoSocial VARCHAR(60),
  dsCGC VARCHAR(20),
  dsInscricao VARCHAR(20),
  IEMunicipal VARCHAR(20),
  dsLogradouro VARCHAR(100),
  dsEndereco VARCHAR(100),
  dsNumero VARCHAR(15),
  dsComplemto VARCHAR(60),
  dsBairro VARCHAR(100),
  dsCidade VARCHAR(60),
  dsUf VARCHAR(2),
  dsCEP VARCHAR(10),
  Codigo_Municipio VARCHAR(10),
  dstelefone VARCHAR(20),
  dsEmail VARCHAR(100),
  tpEmpresa VARCHAR(1),
  dsCSC VARCHAR(100),
  tipoEnvioNFC INTEGER,
  dsDiasAtrazo INTEGER,
  dsPorcDesconto {FLOAT},
  dsBloqEstqNegativo VARCHAR(1),
  nrLimiteCredito {MONEY},
  dsMenPromocional VARCHAR(50),
  dsGaveta VARCHAR(1),
  nrMaxQtd {FLOAT},
  CasasPreco INTEGER,
  CasasQtd INTEGER,
  LogoMarca {BLOB},
  nrQtdViaTef INTEGER,
  UsaDulmDelivery SMALLINT DEFAULT 0,
  Certificado VARCHAR(200),
  USUARIOPROXY VARCHAR(50),
  SENHAPROXY VARCHAR(50),
  PROXY VARCHAR(100),
  ControleBancario SMALLINT DEFAULT 0,
  danfeDuasLinhas SMALLINT DEFAULT 0,
  dsMudaPreco VARCHAR(1),
  habilitaLoteValidade SMALLINT DEFAULT 0,
  dsImprimePedido VARCHAR(1),
  DescontoCliente SMALLINT DEFAULT 0,
  ConferenciaPrevenda SMALLINT DEFAULT 0,
  BloqueiaPrevenda SMALLINT DEFAULT 0,
  boAtacarejo SMALLINT DEFAULT 0,
  dsCaminhoCatraca VARCHAR(200),
  nrOutrosImpostos {MONEY},
  NrCustoFixo {MONEY},
  livraria VARCHAR(1),
  ordemImpressaoPreVenda INTEGER,
  dsbloqatrazo VARCHAR(1),
  dsbloqlimite VARCHAR(1),
  dschequedev VARCHAR(1),
  Campo_4 VARCHAR(1),
  Campo_6 VARCHAR(2),
  Campo_8 VARCHAR(1),
  Campo_15 VARCHAR(1),
-- "case campo_16 when 1": compared with a number, so numeric (0 or 1)
  CAMPO_16 SMALLINT,
  Campo_17 INTEGER,
  Campo_19 VARCHAR(50),
  Campo_21 VARCHAR(10),
  campo_26 VARCHAR(1),
  Campo_27 VARCHAR(1),
  Campo_28 VARCHAR(1),
  Campo_34 VARCHAR(1),
  Campo_38 VARCHAR(1),
  Campo_39 VARCHAR(1),
  campo_45 VARCHAR(1),
  Campo_47 VARCHAR(1),
  Campo_49 VARCHAR(5),
  Campo_50 VARCHAR(1),
  Campo_56 VARCHAR(1)
);
-- one row per user: the password is kept scrambled
CREATE TABLE Senha (
  dsNome VARCHAR(30) NOT NULL PRIMARY KEY,
  dsSenha VARCHAR(20),
  cdPessoa INTEGER
);
-- one row per user and permission code, "X" grants the action
CREATE TABLE Permissao (
  dsNome VARCHAR(30) NOT NULL,
  nrTag VARCHAR(10) NOT NULL,
  dsIncluir VARCHAR(1),
  dsAlterar VARCHAR(1),
  dsExcluir VARCHAR(1),
  dsVisualizar VARCHAR(1),
  dsImprimir VARCHAR(1),
  dsBaixa VARCHAR(1),
  PRIMARY KEY (dsNome, nrTag)
);
-- the single counter row (cdCodigo 1), read and raised under a write lock
CREATE TABLE Sequencial (
  cdCodigo INTEGER DEFAULT 1 NOT NULL PRIMARY KEY,
  nrPedidos INTEGER DEFAULT 0,
  nrTef INTEGER DEFAULT 0,
  nrNotaD1 INTEGER DEFAULT 0
);
INSERT INTO Sequencial (cdCodigo, nrPedidos, nrTef, nrNotaD1) VALUES (1, 0, 0, 0);
CREATE TABLE LogEventos (
  cdLogEvento {AUTOINC},
  dtEvento {DATETIME},
  hrEvento VARCHAR(8),
  dsEvento VARCHAR(50),
  dsLancamento VARCHAR(12),
  dsDocumento VARCHAR(12),
  vlValor {MONEY},
  cdUsuario INTEGER,
  cdOpcao VARCHAR(5)
);
-- the published executables of the retail system's programs; the insert
-- names no columns, so the order of the columns is part of the contract
CREATE TABLE ProgramasQuorvel (
  cdSistema INTEGER NOT NULL PRIMARY KEY,
  nrVersao VARCHAR(30),
  dsBinary {BLOB},
  Flag INTEGER
);
CREATE TABLE Contabilista (
  dsCNPJ VARCHAR(20),
  dsCPF VARCHAR(15)
);
-- internal ICMS and ISS rates, FCP and the issuer's ST registration by state
CREATE TABLE Estado (
  dsUF VARCHAR(2) NOT NULL PRIMARY KEY,
  nmEstado VARCHAR(40),
  nrICMS {FLOAT},
  nrISS {FLOAT},
  Icms_Revenda {FLOAT},
  aliqCombatePobreza {FLOAT},
  dsInscriEstadContribSubstituto VARCHAR(20)
);
-- ---------------------------------------------------------------------------
-- Persons: customers, employees, suppliers and makers
-- ---------------------------------------------------------------------------
-- Ser: "C" customer, "U" employee (user), "F" supplier
-- existir: "F" individual, "J" company
CREATE TABLE Pessoa (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  nmPessoa VARCHAR(60),
  existir VARCHAR(1),
  Ser VARCHAR(1),
  dsAtivo VARCHAR(1) DEFAULT 'S',
  dtCadastro {DATETIME},
  dsEmail VARCHAR(100)
);
CREATE TABLE P_Fisica (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  dsCPF VARCHAR(14),
  dsNaturalidade VARCHAR(60),
  dsInscricaoEstadual VARCHAR(20)
);
CREATE INDEX ix_p_fisica_cpf ON P_Fisica (dsCPF);
CREATE TABLE P_Juridica (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  CGC VARCHAR(18),
  nmRazao VARCHAR(60),
  nmContato VARCHAR(60),
  dsInscricaoEstadual VARCHAR(20)
);
CREATE INDEX ix_p_juridica_cgc ON P_Juridica (CGC);
-- vlDescVista is the customer's cash-discount percentage, dsLimCredito the
-- credit limit that the credit check reads
CREATE TABLE Cliente (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  vlDescVista {FLOAT},
  dsAtacado VARCHAR(1),
  idFator INTEGER,
  dsIsento VARCHAR(20),
  dtFidelizacao {DATETIME},
  cdTabelaPreco INTEGER,
  dsPreVenda VARCHAR(500),
  nrDiaVenc INTEGER,
  nrDiaVenc2 INTEGER,
  dsPublicoPrivado VARCHAR(10),
  dsLimCredito {MONEY}
);
CREATE TABLE Endereco (
  cdPessoa INTEGER NOT NULL,
  nmLogradouro VARCHAR(100),
  nrNumero VARCHAR(15),
  dsComplemento VARCHAR(60),
  dsBairro VARCHAR(60),
  cdBairro INTEGER,
  dsCidade VARCHAR(60),
  cdCidade VARCHAR(10),
  cdMunicipio VARCHAR(10),
  dsUF VARCHAR(2),
  dsCEP VARCHAR(10)
);
CREATE INDEX ix_endereco_pessoa ON Endereco (cdPessoa);
CREATE TABLE Bairro (
  cdBairro INTEGER NOT NULL PRIMARY KEY,
  dsBairro VARCHAR(60),
  vlTaxa {MONEY}
);
CREATE TABLE Telefone (
  cdPessoa INTEGER NOT NULL,
  nrDDD VARCHAR(3),
  nmTelefone VARCHAR(20),
  dsTelefone VARCHAR(20)
);
CREATE INDEX ix_telefone_pessoa ON Telefone (cdPessoa);
CREATE TABLE Cargo (
  cdCargo INTEGER NOT NULL PRIMARY KEY,
  nmCargo VARCHAR(40)
);
CREATE TABLE Funcionario (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  cdCargo INTEGER
);
-- TipoFreteFornecedor: "0" CIF, "1" FOB, read as text
CREATE TABLE Fornecedor (
  cdPessoa INTEGER NOT NULL PRIMARY KEY,
  dsFlag VARCHAR(1),
  DescontoMaxPFisica {MONEY},
  DescontoMaxPJuridica {MONEY},
  dsFormaPagamento VARCHAR(40),
  TipoFreteFornecedor VARCHAR(5)
);
-- loyalty: points per currency unit and days that count
CREATE TABLE Fator (
  idFator INTEGER NOT NULL PRIMARY KEY,
  dsFator VARCHAR(40),
  vlFator {MONEY},
  diasExpiracao INTEGER
);
CREATE TABLE TipoValorPremio (
  idTipo INTEGER NOT NULL PRIMARY KEY,
  dsTipo VARCHAR(10)
);
CREATE TABLE Premio (
  idPremio INTEGER NOT NULL PRIMARY KEY,
  idTipo INTEGER,
  cdProduto INTEGER,
  vlValor {MONEY},
  dsPremio VARCHAR(60),
  nrPontos INTEGER,
  dtInicio {DATETIME},
  dtFinal {DATETIME}
);
CREATE TABLE UsoPontos (
  idUso {AUTOINC},
  idPremio INTEGER,
  cdPessoa INTEGER,
  dsLancamento VARCHAR(15),
  dsStatus VARCHAR(1),
  dtUso {DATETIME}
);
CREATE INDEX ix_usopontos_pessoa ON UsoPontos (cdPessoa);
-- the object (vehicle, appliance) of a service order
CREATE TABLE Objeto (
  nrObjeto INTEGER NOT NULL PRIMARY KEY,
  dsNumSeriePlaca VARCHAR(30)
);
-- ---------------------------------------------------------------------------
-- Products and their classifications
-- ---------------------------------------------------------------------------
-- cdFabricante holds the bar code, cdCodigoDic the internal reference,
-- dsReferencia the factory reference, dsSituacaoTributaria the CST/CSOSN
-- (origin digit first), dsCodTributacao the rate code of Aliquotas,
-- cdClassificacaoFiscal the ClFiscal (NCM) code, cdPessoa the supplier and
-- cdPessoa_1 the maker, dsTIPO_ITEM the two-digit fiscal item type.
-- The product look-up returns these columns under its own names:
-- cstICMS = dsSituacaoTributaria, NCM and codigoNCM = ClFiscal.cdClassificacao,
-- aliquotaICMS_ISSQN = Aliquotas.vlValor, reducaoICMS = Aliquotas.nrReducao,
-- dsflag = Aliquotas.dsFlag, precoCompra = vlCompra, pesoBruto = nrPesoBruto,
-- pesoLiquido = nrPeso, IcmsDeCompra = nrIcms, cstPIS = ClFiscal.CSTPIS,
-- aliquotaPis and aliquotaCofins = ClFiscal.nrPIS and nrCOFINS,
-- MEMONCM = ClFiscal.MemoAdic, nmGrupo = Grupo.nmGrupo. The columns below
-- that only the look-up reads carry the look-up's names.
CREATE TABLE Produto (
  cdProduto INTEGER NOT NULL PRIMARY KEY,
  nmProduto VARCHAR(120),
  dsProdutoNota VARCHAR(120),
  dsUnidade VARCHAR(6),
  cdFabricante VARCHAR(20),
  cEAN VARCHAR(14),
  dsReferencia VARCHAR(30),
  cdCodigoDic VARCHAR(30),
  dsAtivo VARCHAR(1) DEFAULT 'S',
  dsTIPO_ITEM VARCHAR(2),
  tipoComposicao INTEGER DEFAULT 0,
  Fabricacao VARCHAR(1),
  cdGrupo INTEGER,
  cdSubGrupo INTEGER,
  cdPessoa INTEGER,
  cdPessoa_1 INTEGER,
  nrQtdReal {FLOAT} DEFAULT 0,
  nrQtdContab {FLOAT} DEFAULT 0,
  nrQtdMinima {FLOAT},
  nrQtdMaxima {FLOAT},
  nrQtdAtacarejo {FLOAT},
  vlPreco {MONEY},
  vlPrecoNovo {MONEY},
  vlAtacado {MONEY},
  vlAtacadoNovo {MONEY},
  vlCompra {MONEY},
  vlCompra_Antes {MONEY},
  vlCustoMedio {MONEY},
  vlCustoAvulso {MONEY},
  nrCustoAquisicao {MONEY},
  nrCustoFinal_a {MONEY},
  nrCustoFinal_v {MONEY},
  nrCustoFinal_a_antes {MONEY},
  nrCustoFinal_V_Antes {MONEY},
  NrCustoFixo {FLOAT},
  nrMarkup_A {FLOAT},
  nrMarkup_V {FLOAT},
  nrMarkup_A_Antes {FLOAT},
  nrMarkup_V_Antes {FLOAT},
  nrMargem {MONEY},
  nrMargemAtacado {MONEY},
  nrMargem_V_Antes {FLOAT},
  nrMargem_A_Antes {FLOAT},
  margTeorica {FLOAT},
  NrOutrosImpostos {FLOAT},
  dsCodTributacao VARCHAR(5),
  dsSituacaoTributaria VARCHAR(4),
  cdClassificacaoFiscal INTEGER,
  nrIcms {FLOAT},
  nrIcmsSub {FLOAT},
  nrRedIcmsCompra {FLOAT},
  DISTRED {FLOAT},
  FlagMVAST VARCHAR(1),
  MVAST {FLOAT},
  MVASTRET {FLOAT},
  cdIPI VARCHAR(10),
  nrIPI {FLOAT},
  dsStIPI VARCHAR(3),
  AliqCredSN {FLOAT},
  ModalidadeDeterminacaoST INTEGER,
  dsICMSCombatePobreza VARCHAR(1),
  dsCFOPD VARCHAR(5),
  dsCFOPF VARCHAR(5),
  dsCFOPEntD VARCHAR(5),
  dsCFOPEntF VARCHAR(5),
  nrFrete {FLOAT},
  nrPeso {FLOAT},
  nrPesoBruto {FLOAT},
  dsEmbalagem VARCHAR(20),
  dsPrateleira VARCHAR(20),
  dsEspecificacao TEXT,
  MemoAdic VARCHAR(500),
  dsCaminho VARCHAR(255),
  dtCadastro {DATETIME},
  dtCompra {DATETIME},
  nrDiasValidade INTEGER,
  dsOcultarLote SMALLINT DEFAULT 0,
  PesoVariado SMALLINT DEFAULT 0,
  excluirProdutoFidelidade SMALLINT DEFAULT 0,
  impressoraComanda VARCHAR(50),
  codPedidoOnLine INTEGER,
  cdAnvisa VARCHAR(20),
  cdTremvoka VARCHAR(20),
  cdUnimed VARCHAR(20),
  cdSimpro VARCHAR(20),
  cdControleFCI VARCHAR(40),
  cdANP VARCHAR(10)
);
CREATE INDEX ix_produto_barras ON Produto (cdFabricante);
CREATE INDEX ix_produto_ean ON Produto (cEAN);
CREATE INDEX ix_produto_referencia ON Produto (dsReferencia);
CREATE INDEX ix_produto_refinterna ON Produto (cdCodigoDic);
CREATE INDEX ix_produto_nome ON Produto (nmProduto);
CREATE TABLE CodAdicional (
  cdProduto INTEGER NOT NULL,
  cdAdicional VARCHAR(20) NOT NULL
);
CREATE INDEX ix_codadicional_codigo ON CodAdicional (cdAdicional);
CREATE INDEX ix_codadicional_produto ON CodAdicional (cdProduto);
-- the promotion row of a product (the full product record needs one)
CREATE TABLE ItePromocao (
  cdProduto INTEGER NOT NULL,
  dsPromocao VARCHAR(1) DEFAULT 'N',
  vlPreco {MONEY} DEFAULT 0,
  dtInicio {DATETIME},
  dtFim {DATETIME},
  dsPromocaoAtacado VARCHAR(1) DEFAULT 'N',
  vlAtacado {MONEY} DEFAULT 0,
  dtInicioAtacado {DATETIME},
  dtFimAtacado {DATETIME}
);
CREATE INDEX ix_itepromocao_produto ON ItePromocao (cdProduto);
-- ICMS rate by rate code: dsFlag "S" a service (ISSQN), "C" goods
CREATE TABLE Aliquotas (
  dsCodTributacao VARCHAR(5) NOT NULL PRIMARY KEY,
  vlValor {FLOAT},
  dsFlag VARCHAR(1),
  nrReducao {FLOAT},
  vlAliquotaReduzida {FLOAT}
);
CREATE TABLE AliquotasIPI (
  dsCodTributacao VARCHAR(10) NOT NULL PRIMARY KEY,
  vlValor {FLOAT}
);
CREATE TABLE CodigoST (
  dsSituacaoTributaria VARCHAR(4) NOT NULL PRIMARY KEY,
  AliqCredSN {FLOAT}
);
-- fracionado 1 means the unit may NOT be sold in fractions
CREATE TABLE Unidade (
  dsUnidade VARCHAR(6) NOT NULL PRIMARY KEY,
  dsDescricaoUnidade VARCHAR(40),
  fracionado SMALLINT DEFAULT 0,
  numero INTEGER
);
-- NCM classification (cdClassificacao keeps its dots) with PIS/COFINS and
-- the approximate tax rate vlTaxa
CREATE TABLE ClFiscal (
  cdCodigo INTEGER NOT NULL,
  cdClassificacao VARCHAR(10),
  dsClassificacao VARCHAR(200),
  vlTaxa {FLOAT},
  nrPIS {FLOAT},
  nrCOFINS {FLOAT},
  CSTPIS VARCHAR(2),
  CSTCOFINS VARCHAR(2),
  IdCEST INTEGER,
  dsCodigoNaturezaReceita VARCHAR(3),
  MemoAdic VARCHAR(500),
  EX_IPI VARCHAR(3)
);
CREATE INDEX ix_clfiscal_codigo ON ClFiscal (cdCodigo);
-- service classification (the service list item) by the product's
-- classification code
CREATE TABLE ClServico (
  cdAtividade INTEGER NOT NULL PRIMARY KEY,
  cdClassificacao VARCHAR(10),
  dsClassificacao VARCHAR(200)
);
CREATE TABLE TB_CEST (
  IdCEST INTEGER NOT NULL PRIMARY KEY,
  CEST VARCHAR(7)
);
CREATE TABLE Grupo (
  cdGrupo INTEGER NOT NULL PRIMARY KEY,
  nmGrupo VARCHAR(40),
  dsAtivoDULMComanda SMALLINT DEFAULT 0,
  vlComissao {FLOAT},
  vlComissao1 {FLOAT},
  vlComissao2 {FLOAT}
);
CREATE TABLE SubGrupo (
  cdSubGrupo INTEGER NOT NULL PRIMARY KEY,
  nmSubGrupo VARCHAR(40),
  cdGrupo INTEGER
);
-- components of manufactured and composite products
CREATE TABLE Formula (
  cdProduto INTEGER NOT NULL,
  cdProdFormula INTEGER NOT NULL,
  nrQtd {FLOAT},
  PRIMARY KEY (cdProduto, cdProdFormula)
);
-- the components of a kit with their value in one kit at retail and at
-- wholesale prices
CREATE VIEW viewMontagemProdutos AS
  SELECT F.cdProduto, F.cdProdFormula, F.nrQtd,
         F.nrQtd * P.vlPreco AS vlItemVarejo, F.nrQtd * P.vlAtacado AS vlItemAtacado
  FROM Formula F INNER JOIN Produto P ON P.cdProduto = F.cdProdFormula;
-- batch balances (dsLancamento '' and cdPessoa -1) and batches of launches
CREATE TABLE IteLote (
  cdProduto INTEGER NOT NULL,
  nrLote VARCHAR(30) NOT NULL,
  dtFabricacao {DATETIME},
  validade {DATETIME},
  nrQtd {FLOAT} DEFAULT 0,
  dsLancamento VARCHAR(15) DEFAULT '',
  cdPessoa INTEGER DEFAULT -1
);
CREATE INDEX ix_itelote_produto ON IteLote (cdProduto, nrLote);
-- FL_AlterarEstoque 0 when the operation does not move stock
CREATE TABLE CFOP (
  cdCFOP VARCHAR(5) NOT NULL PRIMARY KEY,
  cdSubCFOP VARCHAR(10),
  dsCFOP VARCHAR(200),
  dsCFOP_Sai_na_Nota VARCHAR(200),
  CFP_flGeraDebitoCredito_ICMS SMALLINT,
  FL_AlterarEstoque SMALLINT DEFAULT 1
);
-- ---------------------------------------------------------------------------
-- Launches: sales, cash operations, receivables
-- ---------------------------------------------------------------------------
-- launch types (6 sale, 13 cash operation) and their fiscal model
CREATE TABLE TpLancto (
  cdTipo INTEGER NOT NULL PRIMARY KEY,
  dsModelo VARCHAR(2),
  dsStatus VARCHAR(1)
);
-- a launch is identified by number, person and status
-- (F stored sale, B card receivable, N cash operation, Y customer credit)
CREATE TABLE Lancto (
  dsLancamento VARCHAR(15) NOT NULL,
  cdPessoa INTEGER NOT NULL,
  dsStatus VARCHAR(1) NOT NULL,
  cdTipo INTEGER,
  dtMaterial {DATETIME},
  dtEmissao {DATETIME},
  Dt_Efefiva_E_S {DATETIME},
  dtDataHora {DATETIME} DEFAULT ({GETDATE}),
  nrParcelas INTEGER,
  vlValor {MONEY} DEFAULT 0,
  dsUf VARCHAR(2),
  vlDesconto {MONEY} DEFAULT 0,
  vlAcrescimo {MONEY} DEFAULT 0,
  dsOBS VARCHAR(500),
  nrBaseCalculoIcms {MONEY},
  nrValorIcms {MONEY},
  nrBaseIcmsSub {MONEY},
  nrIcmsSub {MONEY},
  vlFrete {MONEY},
  nrFrete INTEGER,
  vlvalorProd {MONEY},
  dsSerie VARCHAR(3),
  dsModelo VARCHAR(2),
  vlIpi_Nota {MONEY},
  vlDesPAcessorias {MONEY},
  vlSeguro {MONEY},
  dsCancelado VARCHAR(1),
  cdComissao INTEGER,
  vlComissao {MONEY},
  AIDF VARCHAR(20),
  CDCOBRANCA INTEGER,
  CDCONVENIO INTEGER,
  cdTipoCartao INTEGER,
  cdMedico INTEGER,
  cdConvenio_H INTEGER,
  cdPaciente INTEGER,
  IND_PGTO VARCHAR(1),
  vlPIS {MONEY},
  vlCOFINS {MONEY},
  NRCHVACESSO VARCHAR(44),
  NRPROTOCOLO VARCHAR(20),
  NRCOD_SIT INTEGER,
  dsFlag VARCHAR(1),
  VL_FCP_UF_DEST {MONEY},
  VL_ICMS_UF_DEST {MONEY},
  VL_ICMS_UF_REM {MONEY},
  dsCFOP VARCHAR(5),
  Codigo_Municipio VARCHAR(10),
  dsEmitente VARCHAR(60),
  PRIMARY KEY (dsLancamento, cdPessoa, dsStatus)
);
CREATE INDEX ix_lancto_pessoa ON Lancto (cdPessoa, dsStatus);
CREATE INDEX ix_lancto_emissao ON Lancto (dtEmissao);
CREATE TABLE IteLcto (
  dsLancamento VARCHAR(15) NOT NULL,
  cdPessoa INTEGER NOT NULL,
  dsStatus VARCHAR(1) NOT NULL,
  cdIteLcto INTEGER NOT NULL,
  cdProduto INTEGER,
  nrNumeroItem INTEGER,
  nrQtd {FLOAT},
  vlUnitario {MONEY},
  vlUnitario_Desc {MONEY},
  vlUnitario_Bruto {MONEY},
  dsCFOP VARCHAR(5),
  fl_Estoque SMALLINT,
  dsCancelado VARCHAR(1),
  nrValorDesconto {FLOAT},
  nrBaseCalculoIcms {MONEY},
  bcFrete {MONEY},
  nrBaseIcmsSub {MONEY},
  nrValorIpi {MONEY},
  nrAliquotaIcms {FLOAT},
  nrAliquotaIpi {FLOAT},
  vlIcms_St {MONEY},
  nrAliq_Pis {FLOAT},
  NRALIQ_COFINS {FLOAT},
  dsPis_CST VARCHAR(3),
  DSCOFINS_CST VARCHAR(3),
  VLPIS {MONEY},
  VLCOFINS {MONEY},
  BCPIS {MONEY},
  BCCOFINS {MONEY},
  Red_BC {FLOAT},
  dsCST VARCHAR(4),
  vlDespAcessorias {MONEY},
  conv_qtd {FLOAT},
  vlFrete {MONEY},
  vlSeguro {MONEY},
  nrLote VARCHAR(30),
  dsValidade {DATETIME},
  id_Entrega INTEGER,
  dsServico VARCHAR(1000),
  vlCompra {MONEY},
  nrCustoAquisicao {MONEY},
  nrCustoVenda {MONEY},
  PRIMARY KEY (dsLancamento, cdPessoa, dsStatus, cdIteLcto)
);
CREATE INDEX ix_itelcto_produto ON IteLcto (cdProduto);
-- components of the composite products of a sale
CREATE TABLE IteComposicao (
  dsLancamento VARCHAR(15) NOT NULL,
  dsStatus VARCHAR(1),
  cdPessoa INTEGER,
  cdProduto INTEGER,
  nrQtd {FLOAT},
  vlTotal {MONEY}
);
CREATE INDEX ix_itecomposicao_lancamento ON IteComposicao (dsLancamento);
-- instalments; the document text is "launch-n/N" (at most ten characters)
CREATE TABLE Parcela (
  dsLancamento VARCHAR(15) NOT NULL,
  cdPessoa INTEGER NOT NULL,
  dsStatus VARCHAR(1) NOT NULL,
  dsDocumento VARCHAR(12) NOT NULL,
  nrParcelas INTEGER,
  vlValor {MONEY} DEFAULT 0,
  dtVencimento {DATETIME},
  vlAmortizado {MONEY} DEFAULT 0,
  dtPagamento {DATETIME},
  vlAcrescimo {MONEY} DEFAULT 0,
  vlDesconto {MONEY} DEFAULT 0,
  dsObservacao VARCHAR(200),
  PRIMARY KEY (dsLancamento, cdPessoa, dsStatus, dsDocumento)
);
CREATE INDEX ix_parcela_pessoa ON Parcela (cdPessoa, dsStatus);
-- receipts: the number is an identity read back after the insert
CREATE TABLE Recibo (
  idRecibo {AUTOINC},
  cdPessoa INTEGER,
  dtEmissao {DATETIME},
  cdPessoa_1 INTEGER,
  vlValor {MONEY},
  dsObs VARCHAR(200)
);
CREATE TABLE IteRecibo (
  nrRecibo INTEGER NOT NULL,
  dsLancamento VARCHAR(15),
  dsDocumento VARCHAR(12),
  vlpagamento {MONEY},
  dtEmissao_Doc {DATETIME},
  dtVencimento_Doc {DATETIME},
  vlAcrescimo {MONEY} DEFAULT 0,
  vlDesconto {MONEY} DEFAULT 0,
  vlValorParcela {MONEY}
);
CREATE INDEX ix_iterecibo_recibo ON IteRecibo (nrRecibo);
CREATE INDEX ix_iterecibo_lancamento ON IteRecibo (dsLancamento);
-- till rows: one per tender of a sale, one per cash operation
CREATE TABLE Caixa (
  dsLancamento VARCHAR(15),
  cdPessoa INTEGER,
  dsStatus VARCHAR(1),
  cdPessoa_1 INTEGER,
  dtEfetiva {DATETIME},
  dtData {DATETIME},
  nrRecibo INTEGER,
  vlValor {MONEY},
  dsDeb_Cred VARCHAR(1),
  dsExtenso VARCHAR(30),
  dsCaixa VARCHAR(30),
  cdTurno INTEGER,
  cd_Caixa INTEGER,
  dsFlag VARCHAR(1),
  dstPag VARCHAR(2),
  cdParticipante VARCHAR(20)
);
CREATE INDEX ix_caixa_lancamento ON Caixa (dsLancamento, cdPessoa, dsStatus);
CREATE INDEX ix_caixa_data ON Caixa (dtData, cd_Caixa);
CREATE TABLE MovCaixa (
  cdPessoa INTEGER,
  dtData {DATETIME},
  dsHistorico VARCHAR(100),
  vlValor {MONEY},
  dsFlag VARCHAR(20),
  dsTipo VARCHAR(1)
);
-- the open shifts of a till: dsStatus "A" open, "F" closed
CREATE TABLE AbreCupom (
  cd_Caixa INTEGER,
  dtCaixa {DATETIME},
  cdPessoa INTEGER,
  cdTurno INTEGER,
  dsStatus VARCHAR(1)
);
CREATE INDEX ix_abrecupom_operador ON AbreCupom (cdPessoa, dtCaixa);
-- bank movements; cdlancto is taken as MAX + 1
CREATE TABLE MovConta (
  cdlancto INTEGER NOT NULL PRIMARY KEY,
  nrConta VARCHAR(20),
  dtdata {DATETIME},
  dstipo VARCHAR(1),
  vlValor {MONEY},
  dsCheque VARCHAR(15),
  dsHistorico VARCHAR(100),
  nrRecibo INTEGER
);
-- cheques received; nrCodigo is taken as MAX + 1
CREATE TABLE Cheque (
  nrCodigo INTEGER NOT NULL PRIMARY KEY,
  cdPessoa INTEGER,
  cdBanco VARCHAR(10),
  dsAgencia VARCHAR(10),
  nrConta VARCHAR(20),
  dsCheque VARCHAR(20),
  dscomp VARCHAR(5),
  vlCheque {MONEY},
  DtCompensacao {DATETIME},
  dtBompara {DATETIME},
  dtcadastro {DATETIME},
  dtAlteracao {DATETIME},
  dsstatus VARCHAR(1),
  dsDeb_Cred VARCHAR(1),
  dsMemo VARCHAR(200),
  CpfCnpj VARCHAR(20),
  dsCorrentista VARCHAR(60),
  dsTel VARCHAR(20),
  dsUsuario VARCHAR(20),
  dsVendedor VARCHAR(10),
  dsNota VARCHAR(15),
  dsSitCheque VARCHAR(1)
);
-- NF-e and NFC-e XML kept by the issuing program
CREATE TABLE xml_emitidos (
  dsLancamento VARCHAR(15),
  cdPessoa INTEGER,
  dsStatus VARCHAR(1),
  dsModelo VARCHAR(2),
  dtemissao {DATETIME},
  chaveacesso VARCHAR(44),
  nrProtocolo VARCHAR(20),
  nrCod_Sit INTEGER,
  valor {MONEY},
  arquivo TEXT,
  tpEmissao INTEGER,
  dsCartaCorrecao VARCHAR(1)
);
CREATE INDEX ix_xml_emitidos_lancamento ON xml_emitidos (dsLancamento, cdPessoa);
-- ---------------------------------------------------------------------------
-- Pre-sales, service orders, comandas and tables
-- ---------------------------------------------------------------------------
-- dsImpresso "S" once invoiced, dsEmUso "S" while a station holds it,
-- dsFlag "C" comanda or "5" finished service order
CREATE TABLE Orcamento (
  nrOrcamento INTEGER NOT NULL PRIMARY KEY,
  cdPessoa INTEGER,
  cdCliente INTEGER,
  dsFlag VARCHAR(1),
  dtEmissao {DATETIME},
  dtEntrega {DATETIME},
  nrDesconto {MONEY} DEFAULT 0,
  vlValor {MONEY} DEFAULT 0,
  vlServico {MONEY} DEFAULT 0,
  vlTaxaEntrega {MONEY} DEFAULT 0,
  dsFormatacao VARCHAR(10),
  tipoPedido VARCHAR(20),
  dsImpresso VARCHAR(1) DEFAULT 'N',
  dsEmUso VARCHAR(1) DEFAULT 'N',
  Conferido SMALLINT DEFAULT 0,
  nrObjeto INTEGER,
  cdMesa INTEGER,
  entregaFutura SMALLINT DEFAULT 0,
  dsLancamento_1 VARCHAR(15)
);
CREATE TABLE IteOrcamento (
  nrOrcamento INTEGER NOT NULL,
  cdIteLcto INTEGER NOT NULL,
  cdProduto INTEGER,
  nrQtd {FLOAT},
  vlPreco {MONEY},
  vlDesconto {MONEY},
  valorDesconto {MONEY},
  descontoItem {FLOAT},
  dsSituacao VARCHAR(1),
  dsServico VARCHAR(1000),
  dsMetragem VARCHAR(50),
  dsCFOP VARCHAR(5),
  cdTipoEmbalagem INTEGER,
  id_Entrega INTEGER,
  localEntrega VARCHAR(200),
  nrLote VARCHAR(30),
  numeroItemPedido VARCHAR(20),
  nrFatorConversao {FLOAT},
  PRIMARY KEY (nrOrcamento, cdIteLcto)
);
CREATE TABLE MemoOrcamento (
  nrOrcamento INTEGER NOT NULL PRIMARY KEY,
  dsMemo TEXT
);
CREATE TABLE AndamentoPedido (
  nrOrcamento INTEGER NOT NULL PRIMARY KEY,
  dsStatus VARCHAR(1),
  dtDataPedido {DATETIME},
  dsEntregaResidencia VARCHAR(1),
  dtUltimaAlteracao {DATETIME},
  dtFinalizacao {DATETIME},
  hrChegada VARCHAR(8)
);
CREATE TABLE IteAcompanhamento (
  idAcompanhamento {AUTOINC},
  nrOrcamento INTEGER NOT NULL
);
CREATE INDEX ix_iteacompanhamento_orcamento ON IteAcompanhamento (nrOrcamento);
-- finalizada 0 open, 1 finished; OrcamentoPrincipal the merged pre-sale
CREATE TABLE Comanda (
  nrComanda INTEGER NOT NULL,
  nrOrcamento INTEGER NOT NULL,
  finalizada SMALLINT DEFAULT 0,
  OrcamentoPrincipal INTEGER
);
CREATE INDEX ix_comanda_orcamento ON Comanda (nrOrcamento);
CREATE INDEX ix_comanda_numero ON Comanda (nrComanda);
CREATE INDEX ix_comanda_principal ON Comanda (OrcamentoPrincipal);
CREATE TABLE Mesa (
  cdMesa INTEGER NOT NULL PRIMARY KEY,
  emUso SMALLINT DEFAULT 0
);
-- ---------------------------------------------------------------------------
-- Monthly inventory snapshot
-- ---------------------------------------------------------------------------
CREATE TABLE Inventario (
  ANO INTEGER NOT NULL PRIMARY KEY,
  dsFlag VARCHAR(1)
);
CREATE TABLE Ite_Inventario (
  CDPRODUTO INTEGER,
  NRQTDREAL {FLOAT},
  NRQTDCONTAB {FLOAT},
  VLCOMPRA {MONEY},
  VLPRECO {MONEY},
  VLCUSTOMEDIO {MONEY},
  DSALTERACAO VARCHAR(1),
  DTDATA {DATETIME},
  ANO INTEGER,
  NRIPI {FLOAT},
  NRFRETE {FLOAT},
  NRCUSTOFINAL_V {MONEY} DEFAULT 0 NOT NULL,
  NRCUSTOFINAL_A {MONEY} DEFAULT 0 NOT NULL,
  NRMARGEM {MONEY},
  NRICMS {FLOAT},
  NRREDUCAO {FLOAT},
  NROUTROSIMPOSTOS {FLOAT},
  NRCUSTOFIXO {FLOAT},
  NRICMSSUB {FLOAT},
  NRMARGEMATACADO {MONEY},
  VLATACADO {MONEY},
  NRMARKUP_A {FLOAT},
  NRMARKUP_V {FLOAT},
  MARGTEORICA {FLOAT},
  NRCUSTOAQUISICAO {MONEY},
  MVAST {FLOAT},
  MVASTRET {FLOAT},
  NRREDICMSCOMPRA {FLOAT},
  DSICMSCOMBATEPOBREZA VARCHAR(1)
);
CREATE INDEX ix_ite_inventario_ano ON Ite_Inventario (ANO, CDPRODUTO);
CREATE TABLE InventarioProdutoErro (
  cdProduto INTEGER,
  Ano INTEGER
);
)SQL"};

} // namespace db
