# Files compiled alone in a unity build: a file-local name of theirs (in an
# anonymous namespace, or static) is also defined by a file that may share
# their unit. A test file keeps its own names in a namespace named after the
# file (arquivo_<file>), file-level using-directives included, so it shares a
# unit with any neighbour and none is listed here.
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
)
get_property(kelv_pastas DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
list(PREPEND kelv_pastas ${CMAKE_SOURCE_DIR})
list(TRANSFORM KELV_A_PARTE PREPEND ${CMAKE_SOURCE_DIR}/)
if(KELV_A_PARTE)
  set_source_files_properties(${KELV_A_PARTE} DIRECTORY ${kelv_pastas} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endif()
