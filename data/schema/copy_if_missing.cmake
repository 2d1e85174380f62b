# cmake -DSOURCE=built.db -DTARGET=program/data/data.db -P copy_if_missing.cmake
# The program folder's database holds the clinic's data: never overwrite it.
if(NOT EXISTS "${TARGET}")
  get_filename_component(target_dir "${TARGET}" DIRECTORY)
  get_filename_component(target_name "${TARGET}" NAME)
  get_filename_component(source_name "${SOURCE}" NAME)
  file(MAKE_DIRECTORY "${target_dir}")
  file(COPY "${SOURCE}" DESTINATION "${target_dir}"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
  if(NOT source_name STREQUAL target_name)
    file(RENAME "${target_dir}/${source_name}" "${TARGET}")
  endif()
endif()
