namespace db {

// A demonstration store a person can sell with: the company (row 1 of
// Configuracao), two users with their permissions, customers, employees, a
// supplier, fifteen products with their tax data, and the states' rates.
// The counter row of Sequencial comes with the schema itself.
//
// The users' passwords (Senha.dsSenha) are scrambled by the password
// scrambler with its default settings: CAIXA "123", GERENTE "456".
//
// Dates are written as "yyyy-MM-dd HH:mm:ss.zzz", the form SQLite keeps them
// in and PostgreSQL reads as a timestamp. Bar codes are EAN-13 with their
// check digit; the two weighed products are found by the first seven
// characters of a scale label ("2000013" + weight + check digit, e.g.
// 2000013015006 is 1,500 kg of cheese).
extern const char* const SQL_DADOS_DEMO = R"SQL(
-- ---------------------------------------------------------------------------
-- The company: normal tax regime in Sao Paulo, no drawer, no turnstile
-- ---------------------------------------------------------------------------
INSERT INTO Configuracao (
  cdConfiguracao, nmEmpresa, dsRazaoSocial, dsCGC, dsInscricao, IEMunicipal,
  dsLogradouro, dsEndereco, dsNumero, dsComplemto, dsBairro, dsCidade, dsUf, dsCEP, Codigo_Municipio,
  dstelefone, dsEmail, tpEmpresa, dsCSC, tipoEnvioNFC, dsDiasAtrazo, dsPorcDesconto,
  dsBloqEstqNegativo, nrLimiteCredito, dsMenPromocional, dsGaveta, nrMaxQtd, CasasPreco, CasasQtd,
  LogoMarca, nrQtdViaTef, UsaDulmDelivery, Certificado, USUARIOPROXY, SENHAPROXY, PROXY,
  ControleBancario, danfeDuasLinhas, dsMudaPreco, habilitaLoteValidade, dsImprimePedido,
  DescontoCliente, ConferenciaPrevenda, BloqueiaPrevenda, boAtacarejo, dsCaminhoCatraca,
  nrOutrosImpostos, NrCustoFixo, livraria, ordemImpressaoPreVenda,
  dsbloqatrazo, dsbloqlimite, dschequedev,
  Campo_4, Campo_6, Campo_8, Campo_15, CAMPO_16, Campo_17, Campo_19, Campo_21, campo_26, Campo_27,
  Campo_28, Campo_34, Campo_38, Campo_39, campo_45, Campo_47, Campo_49, Campo_50, Campo_56)
VALUES (
  1, 'KELV DEMONSTRACAO LTDA', 'KELV DEMONSTRACAO LTDA', '12345678000195', '110220333044', '12345678',
  'RUA DA DEMONSTRACAO', 'RUA DA DEMONSTRACAO, 100', '100', 'LOJA 1', 'CENTRO', 'SAO PAULO', 'SP', '01001-000', '3550308',
  '(11) 3333-4444', 'contato@kelv.example', 'N', '', 1, 30, 10,
  'N', 1000, 'OBRIGADO PELA PREFERENCIA, VOLTE SEMPRE!', 'N', 999, 2, 3,
  NULL, 2, 0, '', '', '', '',
  0, 0, 'N', 0, 'N',
  0, 0, 1, 0, '',
  0, 0, 'N', 0,
  'N', 'N', 'N',
  'N', '0', 'C', '1', 0, 2, '', 'N', '', 'N',
  'N', 'N', '1', '1', 'N', 'N', 'B', 'R', 'N');
INSERT INTO Contabilista (dsCNPJ, dsCPF) VALUES ('24681357000140', '');
-- ---------------------------------------------------------------------------
-- Internal ICMS rates by state, ISS of the issuer's city, FCP where it applies
-- ---------------------------------------------------------------------------
INSERT INTO Estado (dsUF, nmEstado, nrICMS, nrISS, Icms_Revenda, aliqCombatePobreza, dsInscriEstadContribSubstituto) VALUES
  ('AC', 'ACRE', 19, 0, 19, 0, ''),
  ('AL', 'ALAGOAS', 19, 0, 19, 1, ''),
  ('AM', 'AMAZONAS', 20, 0, 20, 0, ''),
  ('AP', 'AMAPA', 18, 0, 18, 0, ''),
  ('BA', 'BAHIA', 20.5, 0, 20.5, 0, ''),
  ('CE', 'CEARA', 20, 0, 20, 0, ''),
  ('DF', 'DISTRITO FEDERAL', 20, 0, 20, 0, ''),
  ('ES', 'ESPIRITO SANTO', 17, 0, 17, 0, ''),
  ('GO', 'GOIAS', 19, 0, 19, 0, ''),
  ('MA', 'MARANHAO', 22, 0, 22, 0, ''),
  ('MG', 'MINAS GERAIS', 18, 0, 18, 0, ''),
  ('MS', 'MATO GROSSO DO SUL', 17, 0, 17, 0, ''),
  ('MT', 'MATO GROSSO', 17, 0, 17, 0, ''),
  ('PA', 'PARA', 19, 0, 19, 0, ''),
  ('PB', 'PARAIBA', 20, 0, 20, 0, ''),
  ('PE', 'PERNAMBUCO', 20.5, 0, 20.5, 0, ''),
  ('PI', 'PIAUI', 21, 0, 21, 0, ''),
  ('PR', 'PARANA', 19.5, 0, 19.5, 0, ''),
  ('RJ', 'RIO DE JANEIRO', 20, 0, 20, 2, ''),
  ('RN', 'RIO GRANDE DO NORTE', 18, 0, 18, 0, ''),
  ('RO', 'RONDONIA', 19.5, 0, 19.5, 0, ''),
  ('RR', 'RORAIMA', 20, 0, 20, 0, ''),
  ('RS', 'RIO GRANDE DO SUL', 17, 0, 17, 0, ''),
  ('SC', 'SANTA CATARINA', 17, 0, 17, 0, ''),
  ('SE', 'SERGIPE', 19, 0, 19, 1, ''),
  ('SP', 'SAO PAULO', 18, 5, 18, 0, ''),
  ('TO', 'TOCANTINS', 20, 0, 20, 0, '');
-- ---------------------------------------------------------------------------
-- Persons: 1 the default consumer, 2 a customer with CPF (loyalty member),
-- 3 a wholesale company customer in another state, 4 to 6 employees,
-- 7 the supplier and maker of the products, 8 a loyalty member whose points
-- (a purchase of the day before the demo was created) reach three prizes
-- ---------------------------------------------------------------------------
INSERT INTO Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro, dsEmail) VALUES
  (1, 'CONSUMIDOR FINAL', 'F', 'C', 'S', '2024-01-02 08:00:00.000', ''),
  (2, 'MARIA DA SILVA', 'F', 'C', 'S', '2024-01-02 08:00:00.000', 'maria@kelv.example'),
  (3, 'MERCADINHO BOM PRECO LTDA', 'J', 'C', 'S', '2024-01-02 08:00:00.000', 'compras@bompreco.example'),
  (4, 'JOAO VENDEDOR', 'F', 'U', 'S', '2024-01-02 08:00:00.000', ''),
  (5, 'ANA CAIXA', 'F', 'U', 'S', '2024-01-02 08:00:00.000', ''),
  (6, 'CARLOS GERENTE', 'F', 'U', 'S', '2024-01-02 08:00:00.000', ''),
  (7, 'DISTRIBUIDORA EXEMPLO LTDA', 'J', 'F', 'S', '2024-01-02 08:00:00.000', 'vendas@distribuidora.example'),
  (8, 'PAULA FIEL', 'F', 'C', 'S', '2024-01-02 08:00:00.000', 'paula@kelv.example');
INSERT INTO P_Fisica (cdPessoa, dsCPF, dsNaturalidade, dsInscricaoEstadual) VALUES
  (2, '52998224725', 'MARIA', ''),
  (4, '11144477735', 'JOAO', ''),
  (5, '39053344705', 'ANA', ''),
  (6, '98765432100', 'CARLOS', ''),
  (8, '71460238001', 'PAULA', '');
INSERT INTO P_Juridica (cdPessoa, CGC, nmRazao, nmContato, dsInscricaoEstadual) VALUES
  (3, '98765432000198', 'MERCADINHO BOM PRECO LTDA', 'BOM PRECO', '86543210'),
  (7, '45678901000175', 'DISTRIBUIDORA EXEMPLO LTDA', 'EXEMPLO', '110550662072');
-- The final consumer's seller is person 1: the operator at the till.
INSERT INTO Cliente (cdPessoa, vlDescVista, dsAtacado, idFator, dsIsento, dtFidelizacao, cdTabelaPreco,
                     dsPreVenda, nrDiaVenc, nrDiaVenc2, dsPublicoPrivado, dsLimCredito, cdPessoa_1) VALUES
  (1, 0, 'N', NULL, '', NULL, 0, '', 0, 0, 'P', 0, 1),
  (2, 0, 'N', 1, '', '2024-01-02 00:00:00.000', 0, 'CLIENTE DESDE 2024', 10, 0, 'P', 1000, NULL),
  (3, 2, 'S', NULL, '', NULL, 1, 'ENTREGAR PELA PORTA DOS FUNDOS', 15, 30, 'P', 5000, NULL),
  (8, 0, 'N', 1, '', '2024-01-02 00:00:00.000', 0, '', 10, 0, 'P', 500, 1);
INSERT INTO Bairro (cdBairro, dsBairro, vlTaxa) VALUES
  (1, 'CENTRO', 5),
  (2, 'VILA MARIANA', 7.5);
INSERT INTO Endereco (cdPessoa, nmLogradouro, nrNumero, dsComplemento, dsBairro, cdBairro, dsCidade, cdCidade, cdMunicipio, dsUF, dsCEP) VALUES
  (2, 'RUA DAS FLORES', '200', 'APTO 12', 'VILA MARIANA', 2, 'SAO PAULO', '3550308', '3550308', 'SP', '04101-000'),
  (3, 'AVENIDA RIO BRANCO', '50', '', 'CENTRO', NULL, 'RIO DE JANEIRO', '3304557', '3304557', 'RJ', '20040-002'),
  (7, 'RUA DO COMERCIO', '1000', 'GALPAO 3', 'CENTRO', 1, 'SAO PAULO', '3550308', '3550308', 'SP', '01010-000');
INSERT INTO Telefone (cdPessoa, nrDDD, nmTelefone, dsTelefone) VALUES
  (2, '11', '98888-7777', 'CELULAR'),
  (3, '21', '2222-3333', 'COMERCIAL'),
  (7, '11', '3030-4040', 'COMERCIAL');
INSERT INTO Cargo (cdCargo, nmCargo) VALUES
  (1, 'VENDEDOR'),
  (2, 'CAIXA'),
  (3, 'GERENTE');
INSERT INTO Funcionario (cdPessoa, cdCargo) VALUES
  (4, 1),
  (5, 2),
  (6, 3);
INSERT INTO Fornecedor (cdPessoa, dsFlag, DescontoMaxPFisica, DescontoMaxPJuridica, dsFormaPagamento, TipoFreteFornecedor) VALUES
  (7, 'S', 0, 5, '30/60 DIAS', '0');
-- ---------------------------------------------------------------------------
-- Users: CAIXA (the operator) and GERENTE (the supervisor who releases
-- cancellations, price changes and discounts above the limit). Passwords
-- are stored scrambled: CAIXA 123, GERENTE 456 (default scrambler settings).
-- ---------------------------------------------------------------------------
INSERT INTO Senha (dsNome, dsSenha, cdPessoa) VALUES
  ('CAIXA', '±³µ', 5),
  ('GERENTE', '´¶¸', 6);
INSERT INTO Permissao (dsNome, nrTag, dsIncluir, dsAlterar, dsExcluir, dsVisualizar, dsImprimir, dsBaixa) VALUES
  ('CAIXA', '22', '', '', '', 'X', '', ''),
  ('CAIXA', '613', '', '', '', 'X', '', ''),
  ('CAIXA', '11', 'X', 'X', '', 'X', '', ''),
  ('CAIXA', '26', '', '', '', '', '', 'X'),
  ('CAIXA', '413', '', '', '', 'X', '', ''),
  ('CAIXA', '513', '', '', '', 'X', '', ''),
  ('CAIXA', '834', '', '', '', 'X', '', ''),
  ('CAIXA', '852', '', '', '', 'X', '', ''),
  ('GERENTE', '22', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '11', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '26', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '60', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '413', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '513', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '514', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '612', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '613', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '614', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '615', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '616', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '617', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '627', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '628', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '629', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '632', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '832', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '834', 'X', 'X', 'X', 'X', 'X', 'X'),
  ('GERENTE', '852', 'X', 'X', 'X', 'X', 'X', 'X');
-- ---------------------------------------------------------------------------
-- Loyalty programme: one point per ten reais, prizes of kind "%" and "R$"
-- ---------------------------------------------------------------------------
INSERT INTO Fator (idFator, dsFator, vlFator, diasExpiracao) VALUES (1, 'PADRAO', 0.1, 365);
INSERT INTO TipoValorPremio (idTipo, dsTipo) VALUES (1, '%'), (2, 'R$');
INSERT INTO Premio (idPremio, idTipo, cdProduto, vlValor, dsPremio, nrPontos, dtInicio, dtFinal) VALUES
  (1, 1, NULL, 5, 'DESCONTO DE 5% NA COMPRA', 100, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000'),
  (2, 2, 6, 17.9, 'CAFE TORRADO GRATIS', 200, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000'),
  (3, 2, NULL, 10, 'VALE DE R$ 10,00 NA COMPRA', 150, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000');
-- ---------------------------------------------------------------------------
-- Tax tables
-- ---------------------------------------------------------------------------
-- rate codes: T18/T12/T07 taxed goods, F tax substitution, I exempt, S05 ISS
INSERT INTO Aliquotas (dsCodTributacao, vlValor, dsFlag, nrReducao, vlAliquotaReduzida) VALUES
  ('T18', 18, 'C', 0, 18),
  ('T12', 12, 'C', 0, 12),
  ('T07', 7, 'C', 0, 7),
  ('F', 0, 'C', 0, 0),
  ('I', 0, 'C', 0, 0),
  ('S05', 5, 'S', 0, 5);
INSERT INTO AliquotasIPI (dsCodTributacao, vlValor) VALUES
  ('NT', 0),
  ('IPI10', 10);
INSERT INTO CodigoST (dsSituacaoTributaria, AliqCredSN) VALUES
  ('000', 0), ('020', 0), ('040', 0), ('041', 0), ('060', 0), ('090', 0),
  ('0101', 2.56), ('0102', 0), ('0500', 0);
INSERT INTO Unidade (dsUnidade, dsDescricaoUnidade, fracionado, numero) VALUES
  ('UN', 'UNIDADE', 1, 1),
  ('KG', 'QUILOGRAMA', 0, 2),
  ('CX', 'CAIXA', 1, 3),
  ('PCT', 'PACOTE', 1, 4),
  ('L', 'LITRO', 0, 5),
  ('M', 'METRO', 0, 6);
INSERT INTO TB_CEST (IdCEST, CEST) VALUES (1, '0301100');
INSERT INTO ClFiscal (cdCodigo, cdClassificacao, dsClassificacao, vlTaxa, nrPIS, nrCOFINS, CSTPIS, CSTCOFINS, IdCEST, dsCodigoNaturezaReceita, MemoAdic, EX_IPI) VALUES
  (1, '2202.10.00', 'AGUAS ADICIONADAS DE ACUCAR OU AROMATIZADAS (REFRIGERANTES)', 31.45, 0, 0, '04', '04', 1, '', '', ''),
  (2, '2201.10.00', 'AGUAS MINERAIS E AGUAS GASEIFICADAS', 23.5, 0.65, 3, '01', '01', NULL, '', '', ''),
  (3, '1006.30.21', 'ARROZ SEMIBRANQUEADO OU BRANQUEADO, POLIDO OU BRUNIDO', 13.45, 0, 0, '06', '06', NULL, '', '', ''),
  (4, '0713.33.19', 'FEIJAO COMUM', 13.45, 0, 0, '06', '06', NULL, '', '', ''),
  (5, '1701.99.00', 'ACUCAR DE CANA REFINADO', 25.06, 0, 0, '06', '06', NULL, '', '', ''),
  (6, '0901.21.00', 'CAFE TORRADO NAO DESCAFEINADO', 16.64, 0, 0, '06', '06', NULL, '', '', ''),
  (7, '1507.90.11', 'OLEO DE SOJA REFINADO', 22.52, 0, 0, '06', '06', NULL, '', '', ''),
  (8, '0401.20.10', 'LEITE UHT', 13.45, 0, 0, '06', '06', NULL, '', '', ''),
  (9, '1905.31.00', 'BOLACHAS E BISCOITOS ADICIONADOS DE EDULCORANTE', 31.95, 0.65, 3, '01', '01', NULL, '', '', ''),
  (10, '3402.20.00', 'PREPARACOES PARA LAVAGEM E LIMPEZA', 37.65, 0.65, 3, '01', '01', NULL, '', '', ''),
  (11, '4818.10.00', 'PAPEL HIGIENICO', 33.39, 0.65, 3, '01', '01', NULL, '', '', ''),
  (12, '0406.10.10', 'QUEIJO MUSSARELA', 16.64, 0, 0, '06', '06', NULL, '', '', ''),
  (13, '0803.90.00', 'BANANAS FRESCAS OU SECAS', 13.45, 0, 0, '06', '06', NULL, '', '', ''),
  (100, '00', 'SERVICO', 16.45, 0.65, 3, '01', '01', NULL, '', '', '');
INSERT INTO ClServico (cdAtividade, cdClassificacao, dsClassificacao) VALUES
  (100, '26.01', 'SERVICOS DE COLETA, REMESSA OU ENTREGA DE OBJETOS, BENS OU VALORES');
INSERT INTO CFOP (cdCFOP, cdSubCFOP, dsCFOP, dsCFOP_Sai_na_Nota, CFP_flGeraDebitoCredito_ICMS, FL_AlterarEstoque) VALUES
  ('1202', '', 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS', 'DEVOLUCAO DE VENDA', 1, 1),
  ('2202', '', 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS', 'DEVOLUCAO DE VENDA', 1, 1),
  ('5101', '', 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'VENDA', 1, 1),
  ('5102', '', 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS', 'VENDA', 1, 1),
  ('5202', '', 'DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO', 'DEVOLUCAO DE COMPRA', 1, 1),
  ('5405', '', 'VENDA DE MERCADORIA SUJEITA A SUBSTITUICAO TRIBUTARIA, NA CONDICAO DE CONTRIBUINTE SUBSTITUIDO', 'VENDA', 0, 1),
  ('5929', '', 'LANCAMENTO RELATIVO A OPERACAO TAMBEM REGISTRADA EM EQUIPAMENTO EMISSOR DE CUPOM FISCAL', 'VENDA', 0, 0),
  ('5933', '', 'PRESTACAO DE SERVICO TRIBUTADO PELO ISSQN', 'PRESTACAO DE SERVICO', 0, 0),
  ('5949', '', 'OUTRA SAIDA DE MERCADORIA OU PRESTACAO DE SERVICO NAO ESPECIFICADO', 'OUTRAS SAIDAS', 0, 1),
  ('6102', '', 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS', 'VENDA', 1, 1),
  ('6108', '', 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS, A NAO CONTRIBUINTE', 'VENDA', 1, 1),
  ('6404', '', 'VENDA DE MERCADORIA SUJEITA A SUBSTITUICAO TRIBUTARIA, COM O IMPOSTO JA RETIDO', 'VENDA', 0, 1),
  ('6933', '', 'PRESTACAO DE SERVICO TRIBUTADO PELO ISSQN', 'PRESTACAO DE SERVICO', 0, 0),
  ('1411', '', 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM OPERACAO COM SUBSTITUICAO TRIBUTARIA', 'DEVOLUCAO DE VENDA', 0, 1),
  ('2411', '', 'DEVOLUCAO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM OPERACAO COM SUBSTITUICAO TRIBUTARIA', 'DEVOLUCAO DE VENDA', 0, 1),
  ('3102', '', 'COMPRA PARA COMERCIALIZACAO', 'IMPORTACAO', 1, 1),
  ('5106', '', 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS, QUE NAO DEVA POR ELE TRANSITAR', 'VENDA', 1, 1),
  ('5401', '', 'VENDA DE PRODUCAO DO ESTABELECIMENTO EM OPERACAO COM PRODUTO SUJEITO A SUBSTITUICAO TRIBUTARIA', 'VENDA', 1, 1),
  ('5403', '', 'VENDA DE MERCADORIA SUJEITA A SUBSTITUICAO TRIBUTARIA, NA CONDICAO DE CONTRIBUINTE SUBSTITUTO', 'VENDA', 1, 1),
  ('6101', '', 'VENDA DE PRODUCAO DO ESTABELECIMENTO', 'VENDA', 1, 1),
  ('6106', '', 'VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS, QUE NAO DEVA POR ELE TRANSITAR', 'VENDA', 1, 1),
  ('6107', '', 'VENDA DE PRODUCAO DO ESTABELECIMENTO, A NAO CONTRIBUINTE', 'VENDA', 1, 1),
  ('6401', '', 'VENDA DE PRODUCAO DO ESTABELECIMENTO EM OPERACAO COM PRODUTO SUJEITO A SUBSTITUICAO TRIBUTARIA', 'VENDA', 1, 1),
  ('6403', '', 'VENDA DE MERCADORIA SUJEITA A SUBSTITUICAO TRIBUTARIA, NA CONDICAO DE CONTRIBUINTE SUBSTITUTO', 'VENDA', 1, 1),
  ('6929', '', 'LANCAMENTO RELATIVO A OPERACAO TAMBEM REGISTRADA EM EQUIPAMENTO EMISSOR DE CUPOM FISCAL', 'VENDA', 0, 0);
-- the till's sales are of type 6: a sale on credit leaves instalments that
-- the settlement of customers' instalments takes (status 'C')
INSERT INTO TpLancto (cdTipo, dsModelo, dsStatus) VALUES
  (6, '65', 'C'),
  (13, NULL, NULL);
-- ---------------------------------------------------------------------------
-- Products: groups, the products, their promotion rows, extra codes, batches
-- ---------------------------------------------------------------------------
INSERT INTO Grupo (cdGrupo, nmGrupo, dsAtivoDULMComanda, vlComissao, vlComissao1, vlComissao2) VALUES
  (1, 'BEBIDAS', 0, 1, 0, 0),
  (2, 'MERCEARIA', 0, 1, 0, 0),
  (3, 'LIMPEZA', 0, 1.5, 0, 0),
  (4, 'HIGIENE', 0, 1.5, 0, 0),
  (5, 'FRIOS E LATICINIOS', 0, 1, 0, 0),
  (6, 'HORTIFRUTI', 0, 1, 0, 0),
  (7, 'SERVICOS', 0, 0, 0, 0);
INSERT INTO SubGrupo (cdSubGrupo, nmSubGrupo, cdGrupo) VALUES
  (11, 'REFRIGERANTES', 1), (12, 'AGUAS', 1), (21, 'GRAOS', 2), (22, 'MATINAIS', 2), (23, 'OLEOS', 2),
  (24, 'BISCOITOS', 2), (31, 'LAVANDERIA', 3), (32, 'COZINHA', 3), (41, 'PAPEL', 4), (51, 'QUEIJOS', 5),
  (52, 'LEITES', 5), (61, 'FRUTAS', 6), (71, 'ENTREGAS', 7);
INSERT INTO Produto (
  cdProduto, nmProduto, dsProdutoNota, dsUnidade, cdFabricante, cEAN, dsReferencia, cdCodigoDic,
  dsAtivo, dsTIPO_ITEM, tipoComposicao, Fabricacao, cdGrupo, cdSubGrupo, cdPessoa, cdPessoa_1,
  nrQtdReal, nrQtdContab, nrQtdAtacarejo, vlPreco, vlPrecoNovo, vlAtacado, vlAtacadoNovo,
  vlCompra, vlCustoMedio, nrCustoAquisicao, nrCustoFinal_v, nrCustoFinal_a,
  dsCodTributacao, dsSituacaoTributaria, cdClassificacaoFiscal, nrIcms, FlagMVAST, MVAST, MVASTRET,
  cdIPI, nrIPI, dsCFOPD, dsCFOPF, dsCFOPEntD, dsCFOPEntF, nrPeso, nrPesoBruto,
  PesoVariado, dsOcultarLote, dsICMSCombatePobreza, AliqCredSN, nrDiasValidade, dtCadastro)
VALUES
  (1, 'REFRIGERANTE COLA 2L', 'REFRIGERANTE COLA 2L', 'UN', '7899999000015', '7899999000015', 'RC2L', '1001',
   'S', '00', 0, 'T', 1, 11, 7, 7, 120, 120, 6, 8.99, 8.99, 8.49, 8.49,
   5.2, 5.2, 5.2, 5.2, 5.2, 'F', '060', 1, 18, 'N', 0, 0,
   'NT', 0, '5405', '6404', '1403', '2403', 2, 2.1, 0, 0, 'N', 0, 180, '2024-01-02 08:00:00.000'),
  (2, 'AGUA MINERAL SEM GAS 500ML', 'AGUA MINERAL 500ML', 'UN', '7899999000022', '7899999000022', 'AM500', '1002',
   'S', '00', 0, 'T', 1, 12, 7, 7, 200, 200, 12, 2.5, 2.5, 2.2, 2.2,
   1.1, 1.1, 1.1, 1.1, 1.1, 'T18', '000', 2, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 0.5, 0.52, 0, 0, 'N', 0, 365, '2024-01-02 08:00:00.000'),
  (3, 'ARROZ BRANCO TIPO 1 5KG', 'ARROZ TIPO 1 5KG', 'UN', '7899999000039', '7899999000039', 'AR5', '2001',
   'S', '00', 0, 'T', 2, 21, 7, 7, 80, 80, 10, 24.9, 24.9, 23.5, 23.5,
   17.8, 17.8, 17.8, 17.8, 17.8, 'T07', '000', 3, 7, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 5, 5.05, 0, 0, 'N', 0, 365, '2024-01-02 08:00:00.000'),
  (4, 'FEIJAO CARIOCA TIPO 1 1KG', 'FEIJAO CARIOCA 1KG', 'UN', '7899999000046', '7899999000046', 'FC1', '2002',
   'S', '00', 0, 'T', 2, 21, 7, 7, 90, 90, 10, 8.49, 8.49, 7.99, 7.99,
   5.6, 5.6, 5.6, 5.6, 5.6, 'T07', '000', 4, 7, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1, 1.01, 0, 0, 'N', 0, 365, '2024-01-02 08:00:00.000'),
  (5, 'ACUCAR REFINADO 1KG', 'ACUCAR REFINADO 1KG', 'UN', '7899999000053', '7899999000053', 'AC1', '2003',
   'S', '00', 0, 'T', 2, 21, 7, 7, 100, 100, 10, 4.99, 4.99, 4.59, 4.59,
   3.2, 3.2, 3.2, 3.2, 3.2, 'T18', '000', 5, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1, 1.01, 0, 0, 'N', 0, 365, '2024-01-02 08:00:00.000'),
  (6, 'CAFE TORRADO E MOIDO 500G', 'CAFE TORRADO E MOIDO 500G', 'UN', '7899999000060', '7899999000060', 'CF500', '2004',
   'S', '00', 0, 'T', 2, 22, 7, 7, 60, 60, 10, 17.9, 17.9, 16.9, 16.9,
   12.4, 12.4, 12.4, 12.4, 12.4, 'T18', '000', 6, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 0.5, 0.52, 0, 0, 'N', 0, 365, '2024-01-02 08:00:00.000'),
  (7, 'OLEO DE SOJA REFINADO 900ML', 'OLEO DE SOJA 900ML', 'UN', '7899999000077', '7899999000077', 'OS900', '2005',
   'S', '00', 0, 'T', 2, 23, 7, 7, 70, 70, 12, 7.29, 7.29, 6.89, 6.89,
   4.9, 4.9, 4.9, 4.9, 4.9, 'T12', '000', 7, 12, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 0.9, 0.95, 0, 0, 'N', 0, 365, '2024-01-02 08:00:00.000'),
  (8, 'LEITE UHT INTEGRAL 1L', 'LEITE UHT INTEGRAL 1L', 'UN', '7899999000084', '7899999000084', 'LT1', '5001',
   'S', '00', 0, 'T', 5, 52, 7, 7, 120, 120, 12, 5.49, 5.49, 5.19, 5.19,
   3.7, 3.7, 3.7, 3.7, 3.7, 'I', '040', 8, 0, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1, 1.03, 0, 0, 'N', 0, 120, '2024-01-02 08:00:00.000'),
  (9, 'BISCOITO RECHEADO CHOCOLATE 140G', 'BISCOITO RECHEADO 140G', 'UN', '7899999000091', '7899999000091', 'BR140', '2006',
   'S', '00', 0, 'T', 2, 24, 7, 7, 150, 150, 20, 2.99, 2.99, 2.79, 2.79,
   1.6, 1.6, 1.6, 1.6, 1.6, 'T18', '000', 9, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 0.14, 0.15, 0, 0, 'N', 0, 240, '2024-01-02 08:00:00.000'),
  (10, 'SABAO EM PO 1KG', 'SABAO EM PO 1KG', 'UN', '7899999000107', '7899999000107', 'SP1', '3001',
   'S', '00', 0, 'T', 3, 31, 7, 7, 50, 50, 6, 13.9, 13.9, 12.9, 12.9,
   8.9, 8.9, 8.9, 8.9, 8.9, 'T18', '000', 10, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1, 1.05, 0, 0, 'N', 0, 720, '2024-01-02 08:00:00.000'),
  (11, 'DETERGENTE LIQUIDO NEUTRO 500ML', 'DETERGENTE LIQUIDO 500ML', 'UN', '7899999000114', '7899999000114', 'DL500', '3002',
   'S', '00', 0, 'T', 3, 32, 7, 7, 100, 100, 24, 2.79, 2.79, 2.49, 2.49,
   1.5, 1.5, 1.5, 1.5, 1.5, 'T18', '000', 10, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 0.5, 0.53, 0, 0, 'N', 0, 720, '2024-01-02 08:00:00.000'),
  (12, 'PAPEL HIGIENICO FOLHA DUPLA 12 ROLOS', 'PAPEL HIGIENICO 12 ROLOS', 'PCT', '7899999000121', '7899999000121', 'PH12', '4001',
   'S', '00', 0, 'T', 4, 41, 7, 7, 40, 40, 5, 19.9, 19.9, 18.5, 18.5,
   12.9, 12.9, 12.9, 12.9, 12.9, 'T18', '000', 11, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1.2, 1.3, 0, 0, 'N', 0, 0, '2024-01-02 08:00:00.000'),
  (13, 'QUEIJO MUSSARELA FATIADO KG', 'QUEIJO MUSSARELA KG', 'KG', '2000013', '', 'QM', '5002',
   'S', '00', 0, 'T', 5, 51, 7, 7, 25, 25, 0, 49.9, 49.9, 47.9, 47.9,
   32, 32, 32, 32, 32, 'T18', '000', 12, 18, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1, 1, 1, 0, 'N', 0, 30, '2024-01-02 08:00:00.000'),
  (14, 'BANANA PRATA KG', 'BANANA PRATA KG', 'KG', '2000014', '', 'BP', '6001',
   'S', '00', 0, 'T', 6, 61, 7, 7, 60, 60, 0, 6.99, 6.99, 6.49, 6.49,
   3.5, 3.5, 3.5, 3.5, 3.5, 'I', '040', 13, 0, 'N', 0, 0,
   'NT', 0, '5102', '6102', '1102', '2102', 1, 1, 1, 0, 'N', 0, 7, '2024-01-02 08:00:00.000'),
  (15, 'SERVICO DE ENTREGA EM DOMICILIO', 'SERVICO DE ENTREGA', 'UN', NULL, '', 'ENT', '7001',
   'S', '09', 0, 'P', 7, 71, 7, 7, 0, 0, 0, 10, 10, 10, 10,
   0, 0, 0, 0, 0, 'S05', '090', 100, 0, 'N', 0, 0,
   'NT', 0, '5933', '6933', '', '', 0, 0, 0, 0, 'N', 0, 0, '2024-01-02 08:00:00.000');
INSERT INTO ItePromocao (cdProduto, dsPromocao, vlPreco, dtInicio, dtFim, dsPromocaoAtacado, vlAtacado, dtInicioAtacado, dtFimAtacado) VALUES
  (1, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (2, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (3, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (4, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (5, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (6, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (7, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (8, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (9, 'S', 2.49, '2024-01-01 00:00:00.000', '2099-12-31 00:00:00.000', 'N', 0, NULL, NULL),
  (10, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (11, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (12, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (13, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (14, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL),
  (15, 'N', 0, NULL, NULL, 'N', 0, NULL, NULL);
INSERT INTO CodAdicional (cdProduto, cdAdicional) VALUES (1, '7899999090016');
INSERT INTO IteLote (cdProduto, nrLote, dtFabricacao, validade, nrQtd, dsLancamento, cdPessoa) VALUES
  (8, 'L2401', '2024-01-10 00:00:00.000', '2030-07-10 00:00:00.000', 60, '', -1),
  (8, 'L2402', '2024-02-10 00:00:00.000', '2030-08-10 00:00:00.000', 60, '', -1);
-- a pre-sale of the counter and a finished service order of customer 2,
-- both paid in cash, ready to be loaded with F5 (1001 and 1002)
INSERT INTO Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, vlValor, vlTaxaEntrega,
                       dsFormatacao, tipoPedido, dsImpresso, dsEmUso, Conferido, nrObjeto, dsvendaweb) VALUES
  (1001, 4, 2, '', '2026-01-05 10:00:00.000', 0, 29.9, 0, '0', 'P', 'N', 'N', 1, 0, 0),
  (1002, 4, 2, '5', '2026-01-05 11:00:00.000', 0, 24.9, 0, '0', 'O', 'N', 'N', 1, 7, 0);
INSERT INTO IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, valorDesconto, descontoItem,
                          dsSituacao, id_Entrega) VALUES
  (1001, 1, 2, 2, 2.5, 2.5, 0, 0, 'A', 1),
  (1001, 2, 3, 1, 24.9, 24.9, 0, 0, 'A', 1),
  (1002, 1, 3, 1, 24.9, 24.9, 0, 0, 'A', NULL);
INSERT INTO MemoOrcamento (nrOrcamento, dsMemo) VALUES (1001, 'ENTREGAR APOS AS 14H');
INSERT INTO LocalEntrega (id_Entrega, descricao) VALUES (1, 'BALCAO');
-- the customer register: telephone codes, a customer type, the regions and
-- the municipalities of the customers' states
UPDATE Telefone SET cdTelefone = cdPessoa, dsRamal = '';
UPDATE Cliente SET dsExcluir = 'S', cdRegiao = 1;
INSERT INTO TpCliente (cdCodigo, nmTipo) VALUES (1, 'VAREJO');
INSERT INTO Regiao (cdRegiao, dsRegiao) VALUES (1, 'CENTRO'), (2, 'ZONA SUL');
INSERT INTO Municipio (cdMunicipio, dsMunicipio, dsUF) VALUES
  ('3550308', 'SAO PAULO', 'SP'),
  ('3509502', 'CAMPINAS', 'SP'),
  ('3304557', 'RIO DE JANEIRO', 'RJ');
-- the kinds of collection of a store-credit sale, the customers' due-day
-- rule ("I": every nrDiaVenc days, 30 when none) and MARIA's identity
-- document for her duplicatas
INSERT INTO Tp_Cobranca (cdCobranca, dsDescricao) VALUES (1, 'CARNE'), (2, 'BOLETO BANCARIO');
UPDATE Cliente SET dsPublicoPrivado = 'I';
UPDATE P_Fisica SET dsIdentidade = '12345678-9' WHERE cdPessoa = 2;
-- card administrators and card companies: three with a TEF network
-- (cdRede), two taken only on a stand-alone terminal
INSERT INTO Pessoa (cdPessoa, nmPessoa, existir, Ser, dsAtivo, dtCadastro, dsEmail) VALUES
  (40, 'REDE ADMINISTRADORA', 'J', 'A', 'S', '2024-01-02 08:00:00.000', ''),
  (41, 'CIELO ADMINISTRADORA', 'J', 'A', 'S', '2024-01-02 08:00:00.000', ''),
  (42, 'REDECARD', 'J', 'R', 'S', '2024-01-02 08:00:00.000', ''),
  (43, 'HIPERCARD', 'J', 'R', 'S', '2024-01-02 08:00:00.000', ''),
  (44, 'BANESECARD', 'J', 'R', 'S', '2024-01-02 08:00:00.000', ''),
  (45, 'VISA', 'J', 'R', 'S', '2024-01-02 08:00:00.000', ''),
  (46, 'ELO', 'J', 'R', 'S', '2024-01-02 08:00:00.000', '');
INSERT INTO admCartao (cdPessoa, Prioridade) VALUES (40, 1), (41, 2);
INSERT INTO Cartao (cdPessoa, cdRede, nrTaxa, nrTaxa11, nrTaxa12, nrTaxa20, nrPrazo, nrPrazoDebito, idADM) VALUES
  (42, 1, 2.5, 3, 3.5, 1.5, 30, 1, 40),
  (43, 1, 2.8, 3.2, 3.8, 1.8, 30, 1, 40),
  (44, 2, 2, 2.5, 3, 1, 30, 1, 40),
  (45, 0, 2.2, 3, 3.5, 1.2, 30, 1, 41),
  (46, 0, 2.4, 3, 3.5, 1.4, 30, 1, 41);
-- restaurant tables for the comanda sales; table 2 has two open comandas
INSERT INTO Mesa (cdMesa, emUso) VALUES (1, 0), (2, 1), (3, 0), (4, 0), (5, 0);
-- comandas 11 (two soft drinks and a water: 20,48, discount 0,50) and 12 (a
-- coffee: 17,90) on table 2, kept by the back office as open pre-sales
INSERT INTO Orcamento (nrOrcamento, cdPessoa, cdCliente, dsFlag, dtEmissao, nrDesconto, vlValor, vlServico,
  vlTaxaEntrega, dsImpresso, dsEmUso, cdMesa) VALUES
  (901, 7, 1, 'C', '2024-01-02 20:00:00.000', 0.5, 20.48, 2.05, 0, 'N', 'N', 2),
  (902, 7, 1, 'C', '2024-01-02 20:10:00.000', 0, 17.9, 1.79, 0, 'N', 'N', 2);
INSERT INTO IteOrcamento (nrOrcamento, cdIteLcto, cdProduto, nrQtd, vlPreco, vlDesconto, dsSituacao) VALUES
  (901, 1, 1, 2, 8.99, 0.5, ''), (901, 2, 2, 1, 2.5, 0, ''), (902, 1, 6, 1, 17.9, 0, '');
INSERT INTO MemoOrcamento (nrOrcamento, dsMemo) VALUES (901, ''), (902, '');
INSERT INTO Comanda (nrComanda, nrOrcamento, finalizada) VALUES (11, 901, 0), (12, 902, 0);
INSERT INTO AndamentoPedido (nrOrcamento, dsStatus, dtDataPedido, dsEntregaResidencia) VALUES
  (901, 'E', '2024-01-02 20:00:00.000', 'N'), (902, 'E', '2024-01-02 20:10:00.000', 'N');
-- banks a cheque may name, and the shop's one account for deposits, PIX and transfers
INSERT INTO Banco (cdBanco, nmBanco) VALUES
  (1, 'BANCO DO BRASIL'), (33, 'SANTANDER'), (104, 'CAIXA ECONOMICA FEDERAL'), (237, 'BRADESCO'), (341, 'ITAU UNIBANCO');
INSERT INTO Conta (cdConta, cdBanco, nrAgencia, nrConta, ativo) VALUES (1, 1, '1234', '56789-0', 1);
-- every customer has the rows the look-ups join (the person's document
-- row, an address): the final consumer, without a CPF, is found by the
-- NFC-e identification of a comanda or pre-sale; PAULA FIEL's address lets
-- her instalments be listed for settlement
INSERT INTO P_Fisica (cdPessoa, dsCPF, dsNaturalidade, dsInscricaoEstadual) VALUES (1, NULL, '', '');
INSERT INTO Endereco (cdPessoa, nmLogradouro, nrNumero, dsComplemento, dsBairro, cdBairro, dsCidade, cdCidade, cdMunicipio, dsUF, dsCEP) VALUES
  (1, 'RUA DA DEMONSTRACAO', '100', '', 'CENTRO', 1, 'SAO PAULO', '3550308', '3550308', 'SP', '01001-000'),
  (8, 'RUA DOS PASSAROS', '80', 'CASA 2', 'VILA MARIANA', 2, 'SAO PAULO', '3550308', '3550308', 'SP', '04102-000');
INSERT INTO Telefone (cdPessoa, nrDDD, nmTelefone, dsTelefone, cdTelefone, dsRamal) VALUES
  (8, '11', '97777-6666', 'CELULAR', 8, '');
)SQL";

} // namespace db
