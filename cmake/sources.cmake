# Every source file of the program, its tests and benchmarks, by folder. A new file joins the
# list of its folder here, and with it every target built from that list.
macro(kelvor_sources var folder)
  set(${var} ${ARGN})
  list(TRANSFORM ${var} PREPEND ${PROJECT_SOURCE_DIR}/${folder}/)
endmacro()

kelvor_sources(CODEC_SOURCES codec crc32.cpp crc32_fold.cpp huffman_table.cpp inflate.cpp inflate_io.cpp zip_crypt.cpp)

# The engine's Windows-free part: names, paths and labels as text, also tested on the host and
# shared with the builder.
kelvor_sources(ENGINE_PORTABLE_SOURCES engine double_byte.cpp entry_name.cpp path_buffers.cpp path_text.cpp
               program_command.cpp utf8_name.cpp volume_label.cpp)
kelvor_sources(ENGINE_WIN32_SOURCES engine archive_file.cpp archive_reads.cpp archive_walker.cpp code_page.cpp
               central_directory.cpp display_name.cpp encryption_header.cpp entry_input.cpp entry_output.cpp
               extract_entry.cpp file_system.cpp local_header.cpp memory_unpack.cpp replace_file.cpp run_program.cpp
               run_questions.cpp spanned_volumes.cpp target_path.cpp temp_folder.cpp zip_layout.cpp)
kelvor_sources(RUNTIME_SOURCES runtime abort_poll.cpp elevation.cpp fatal_error.cpp notice.cpp program_state.cpp
               recovery_point.cpp system_reason.cpp)
# The system calls the tests replace with scripts: a drive's volume label, message boxes and
# console lines.
kelvor_sources(ENGINE_SCRIPTED_SOURCES engine volume_label_query.cpp)
kelvor_sources(RUNTIME_SCRIPTED_SOURCES runtime console_line.cpp message_box.cpp)
kelvor_sources(RECORDS_SOURCES records message_table.cpp sfx_config.cpp)
kelvor_sources(IMAGE_SOURCES image image_checks.cpp load_image.cpp sfx_strings.cpp unpack_messages.cpp)
kelvor_sources(UI_SOURCES ui archiver_command.cpp center_window.cpp default_folder.cpp format_text.cpp full_archiver.cpp
               main_dialog.cpp meter.cpp password_dialog.cpp progress_view.cpp unzipping_text.cpp)
kelvor_sources(STARTUP_SOURCES startup parse_options.cpp)
# The program's entry and start-up sequence; test and benchmark programs have their own main.
kelvor_sources(STARTUP_MAIN_SOURCES startup entry_point.cpp win_main.cpp)
# Every byte of an entry passes through these beside the codec: the stub builds them for speed, the
# rest for size.
kelvor_sources(ENGINE_HOT_SOURCES engine entry_input.cpp entry_output.cpp)

# Each layer of the program as the stub and the tests share it; the stub adds its scripted calls
# and its entry (above).
set(PROGRAM_LAYERS codec records runtime engine image ui startup)
set(codec_LAYER_SOURCES ${CODEC_SOURCES})
set(records_LAYER_SOURCES ${RECORDS_SOURCES})
set(runtime_LAYER_SOURCES ${RUNTIME_SOURCES})
set(engine_LAYER_SOURCES ${ENGINE_PORTABLE_SOURCES} ${ENGINE_WIN32_SOURCES})
set(image_LAYER_SOURCES ${IMAGE_SOURCES})
set(ui_LAYER_SOURCES ${UI_SOURCES})
set(startup_LAYER_SOURCES ${STARTUP_SOURCES})

# The builder by stage: bytes and files, what was given, the ZIP archive, the stub's PE image,
# what is written, the command line (whose main sfxbuild alone builds).
kelvor_sources(TOOLS_IO_SOURCES tools/io byte_stream.cpp file_io.cpp progress_line.cpp)
kelvor_sources(TOOLS_INPUT_SOURCES tools/input dos_time.cpp file_facts.cpp folder_archive.cpp folder_walk.cpp
               input_kind.cpp)
kelvor_sources(TOOLS_ZIP_SOURCES tools/zip archive_normalize.cpp deflate_data.cpp end_record.cpp entry_file_key.cpp name_length.cpp
               entry_recompress.cpp name_agreement.cpp unicode_path.cpp zip_archive.cpp zip_encrypt.cpp zip_reader.cpp
               zip_rewrite.cpp zip_writer.cpp)
kelvor_sources(TOOLS_PE_SOURCES tools/pe icon_file.cpp pe_image.cpp resource_tree.cpp
               stub_location.cpp version_info.cpp)
kelvor_sources(TOOLS_OUTPUT_SOURCES tools/output config_record.cpp image_builder.cpp image_resources.cpp output_files.cpp program_part.cpp
               program_to_run.cpp set_layout.cpp set_program.cpp spanned_archive.cpp spanned_set.cpp strings_block.cpp
               volume_splitter.cpp)
kelvor_sources(TOOLS_CLI_SOURCES tools/cli build_options.cpp)
set(TOOLS_SOURCES ${TOOLS_IO_SOURCES} ${TOOLS_INPUT_SOURCES} ${TOOLS_ZIP_SOURCES} ${TOOLS_PE_SOURCES}
    ${TOOLS_OUTPUT_SOURCES} ${TOOLS_CLI_SOURCES})
# The builder shares the stub's CRC-32, its key schedule, its entry-name test, its UTF-8 decoding, its walk of
# double-byte names and its reading of the program to run, so both agree on every byte.
kelvor_sources(TOOLS_SHARED_CODEC_SOURCES codec crc32.cpp crc32_fold.cpp zip_crypt.cpp)
kelvor_sources(TOOLS_SHARED_ENGINE_SOURCES engine double_byte.cpp entry_name.cpp program_command.cpp utf8_name.cpp)

kelvor_sources(TEST_SUPPORT_SOURCES tests/support codec_doubles.cpp reference_inflate.cpp test_data.cpp)
# The host's stand-ins for the Windows heap; under Wine the real one runs.
kelvor_sources(HOST_HEAP_SOURCES tests/support counting_heap.cpp host_local_memory.cpp)
kelvor_sources(CODEC_TEST_SOURCES tests/codec crc32_test.cpp huffman_table_test.cpp inflate_edge_test.cpp
               inflate_reference_test.cpp inflate_zlib_test.cpp zip_crypt_test.cpp)
kelvor_sources(ENGINE_HOST_TEST_SOURCES tests/engine_host archiver_command_test.cpp link_tag_test.cpp
               message_text_double.cpp options_test.cpp path_text_test.cpp percentage_test.cpp
               program_command_test.cpp utf8_name_test.cpp)
kelvor_sources(ENGINE_TEST_SOURCES tests/engine crafted_archive_test.cpp default_folder_test.cpp
               extract_run_test.cpp format_text_test.cpp image_checks_test.cpp load_image_test.cpp
               memory_unpack_test.cpp message_table_test.cpp meter_test.cpp password_dialog_test.cpp
               real_archives_test.cpp request_disk_test.cpp run_failures_test.cpp sfx_strings_test.cpp
               unattended_test.cpp)
kelvor_sources(ENGINE_TEST_SUPPORT_SOURCES tests/engine_support crafted_archives.cpp engine_harness.cpp
               scripted_boxes.cpp scripted_labels.cpp zip_writer.cpp)
list(APPEND ENGINE_TEST_SUPPORT_SOURCES ${PROJECT_SOURCE_DIR}/tests/ui_driver/ui_driver.cpp
     ${PROJECT_SOURCE_DIR}/tests/program/program_support.cpp)
kelvor_sources(PROGRAM_TEST_SOURCES tests/program crafted_image_test.cpp double_byte_test.cpp full_archiver_test.cpp
               own_path_test.cpp packed_folder_test.cpp program_test.cpp replace_test.cpp run_after_unzip_test.cpp
               run_test.cpp
               signed_image_test.cpp spanned_test.cpp startup_choices_test.cpp target_folder_test.cpp
               temp_folder_removal_test.cpp unicode_names_test.cpp)
kelvor_sources(TOOLS_TEST_SOURCES tests/tools archive_normalize_test.cpp archive_refusal_test.cpp
               bounded_memory_test.cpp build_options_test.cpp double_byte_test.cpp end_record_test.cpp
               fixture_image_test.cpp folder_image_test.cpp folder_links_test.cpp image_resources_test.cpp
               input_kind_test.cpp name_agreement_test.cpp progress_test.cpp recompress_zip_tools_test.cpp
               reproducible_image_test.cpp
               run_option_test.cpp safe_output_test.cpp set_program_test.cpp sfxbuild_cli_test.cpp
               sfxbuild_conventions_test.cpp spanned_set_test.cpp spanned_set_zip_tools_test.cpp stub_location_test.cpp
               stub_refusal_test.cpp tools_test_support.cpp zip_maker.cpp zip_tools_listing_test.cpp)
kelvor_sources(BENCH_SOURCES bench bench_inputs.cpp inflate_bench.cpp stream_file.cpp)
# The yardstick scripts/bench-extract runs under Wine: a plain unzipper on zlib.
kelvor_sources(MINIMAL_UNZIP_SOURCES bench/win32 minimal_unzip.cpp)
