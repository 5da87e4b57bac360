# The layers, the targets that build them and which lower layers each may
# include and link. Read both when the build is configured (LayerLinks.cmake)
# and when the test runs (CheckLayers.cmake).
#
#   app -> ui -> generation -> store                    (the window)
#   cli -> engine -> identity -> generation -> store    (tavrinel-generate)
#   databuild -> identity, generation, store            (tavrinel-dbbuild)
#   python -> engine -> identity -> generation -> store (import tavrinel)

# target:layer
set(tavrinel_layer_targets
    tavrinel_store:store
    tavrinel_generation:generation
    tavrinel_identity:identity
    tavrinel_engine:engine
    tavrinel_cli:cli
    tavrinel-generate:cli
    tavrinel_databuild:databuild
    tavrinel-dbbuild:databuild
    tavrinel_ui:ui
    tavrinel_app:app
    tavrinel:app
    tavrinel_python:python
)
# Built only when the build has them.
set(tavrinel_optional_targets tavrinel_python)

set(tavrinel_may_use_store "")
set(tavrinel_may_use_generation store)
set(tavrinel_may_use_identity generation store)
set(tavrinel_may_use_engine identity generation store)
set(tavrinel_may_use_cli engine identity generation store)
set(tavrinel_may_use_python engine identity generation store)
set(tavrinel_may_use_databuild identity generation store)
set(tavrinel_may_use_ui generation store)
set(tavrinel_may_use_app ui generation store)

# Only the window loads Qt's GUI: the command-line programs and every layer
# beneath the window link neither Qt Gui nor Qt Widgets, not even through
# another library.
set(tavrinel_gui_layers ui app)
set(tavrinel_gui_library_pattern "^Qt6?::(Gui|Widgets)(Private)?$|libQt6(Gui|Widgets)[.]")
