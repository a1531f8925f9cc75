# Files compiled alone in a unity build: a file-local name of theirs (in an
# anonymous namespace, or static) is also defined by a file that may share
# their unit.
set(KELV_A_PARTE
  core/Senha.cpp
  customers/ConsultaClientes.cpp
  customers/ConsultaCredito.cpp
  fiscal/item/RegrasItem.cpp
  payment/SituacaoFinanceira.cpp
  platform/fs/PastasWindows.cpp
  platform/nfe/EventoNFe.cpp
  printing/ComprovanteCancelamento.cpp
  printing/ComprovanteFechamentoParcial.cpp
  printing/ComprovantePagamento.cpp
  printing/ComprovanteTroca.cpp
  printing/ComprovanteVenda.cpp
  printing/ComprovantesA4.cpp
  printing/MeiosPagamento.cpp
  printing/ReciboBaixa.cpp
  printing/ReimpressaoPedido.cpp
  printing/RelPedidos.cpp
  printing/RelRecibo.cpp
  sale/nfe/FrmDestinatario.cpp
  sale/nfe/FrmReferenciamento.cpp
  sale/screen/FrmPrincipalOpcoesNFe.cpp
  tests/core/FrmAlteraSenhaTest.cpp
  tests/core/ObjetosTest.cpp
  tests/core/SenhaTest.cpp
  tests/core/UsoPontosTest.cpp
  tests/fiscal/EnvioCCeTest.cpp
  tests/fiscal/LancamentoReferenciadoPeloNomeTest.cpp
  tests/payment/CrediarioCreditoTest.cpp
  tests/payment/FrmDescontoTest.cpp
  tests/payment/FrmPagamentoCartaoTest.cpp
  tests/payment/FrmPagamentoTest.cpp
  tests/payment/FrmSangriaTest.cpp
  tests/payment/PdvTrocoTest.cpp
  tests/payment/TransacaoCartaoTest.cpp
  tests/platform/OperacaoUnicaTest.cpp
  tests/printing/ComprovantePagamentoTest.cpp
  tests/sale/ComandaJuncaoTest.cpp
  tests/sale/ComandaTelaTest.cpp
  tests/sale/ConexaoPerdidaTest.cpp
  tests/sale/DadosClienteBaixaTest.cpp
  tests/sale/FechamentoVendaTest.cpp
  tests/sale/FluxosDaDemoTest.cpp
  tests/sale/FrmEspecificacaoTest.cpp
  tests/sale/GravacaoEsperasTest.cpp
  tests/sale/GravacaoVendaPassosTest.cpp
  tests/sale/GravacaoVendaTest.cpp
  tests/sale/LancamentoColadoNoReferenciamentoTest.cpp
  tests/sale/OutrasOpcoesTest.cpp
  tests/sale/PortasRecebimentoTest.cpp
  tests/sale/RelatoriosA4TelaTest.cpp
  tests/sale/RotinasVendaTest.cpp
  tests/sale/TotaisNFTest.cpp
  tests/sale/EditorDeItemNoLimiteTest.cpp
  tests/sale/QuantidadeDoLoteNoEmpateTest.cpp
  tests/sale/CalculoPrecoAlemDoLimiteTest.cpp
  tests/sale/GavetaNaParadaTest.cpp
  tests/sale/EspelhoQueSobrouTest.cpp
  tests/sale/CodigoDestinatarioDigitadoTelaTest.cpp
  tests/sale/PremioComCommitEmDuvidaTest.cpp
  tests/sale/GavetaComPedidoIlegivelTest.cpp
  tests/sale/AbaNFeExclusaoETransportadoraTest.cpp
  tests/sale/PesquisaProdutoSemLigacaoTest.cpp
)
get_property(kelv_pastas DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
list(PREPEND kelv_pastas ${CMAKE_SOURCE_DIR})
list(TRANSFORM KELV_A_PARTE PREPEND ${CMAKE_SOURCE_DIR}/)
if(KELV_A_PARTE)
  set_source_files_properties(${KELV_A_PARTE} DIRECTORY ${kelv_pastas} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
