# The layers, the folder under src/ that holds each, the targets that build
# them and which lower layers each may include and link. Read both when the
# build is configured (LayerLinks.cmake) and when the test runs
# (CheckLayers.cmake).
#
#   app -> ui -> generation -> store                              (the window)
#   cli -> request -> output -> schema -> people -> formats -> model
#       -> identity -> generation -> store                        (tavrinel-generate)
#   python -> request -> ...                                      (import tavrinel)
#   databuild -> identity -> generation -> store                  (tavrinel-dbbuild)

# layer:folder
set(tavrinel_layer_folders
    store:store
    generation:generation
    identity:identity
    model:engine/model
    formats:engine/formats
    people:engine/people
    schema:engine/schema
    output:engine/output
    request:engine/request
    cli:cli
    python:python
    databuild:databuild
    ui:ui
    app:app
)

# target:layer; each folder builds one library, and a program beside it.
set(tavrinel_layer_targets
    tavrinel_store:store
    tavrinel_generation:generation
    tavrinel_identity:identity
    tavrinel_model:model
    tavrinel_formats:formats
    tavrinel_people:people
    tavrinel_schema:schema
    tavrinel_output:output
    tavrinel_request:request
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
set(tavrinel_may_use_model identity generation store)
set(tavrinel_may_use_formats model identity generation store)
set(tavrinel_may_use_people formats model identity generation store)
set(tavrinel_may_use_schema people formats model identity generation store)
set(tavrinel_may_use_output schema people formats model identity generation store)
set(tavrinel_may_use_request output schema people formats model identity generation store)
set(tavrinel_may_use_cli ${tavrinel_may_use_request} request)
set(tavrinel_may_use_python ${tavrinel_may_use_request} request)
set(tavrinel_may_use_databuild identity generation store)
set(tavrinel_may_use_ui generation store)
set(tavrinel_may_use_app ui generation store)

# Only the window loads Qt's GUI: the command-line programs and every layer
# beneath the window link neither Qt Gui nor Qt Widgets, not even through
# another library.
set(tavrinel_gui_layers ui app)
set(tavrinel_gui_library_pattern "^Qt6?::(Gui|Widgets)(Private)?$|libQt6(Gui|Widgets)[.]")
