# Writes the first `fraction` percent of `input` to `output`: a download cut short.
file(SIZE "${input}" size)
math(EXPR keep "${size} * ${percent} / 100")
execute_process(COMMAND head -c ${keep} "${input}" OUTPUT_FILE "${output}" RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot cut ${input}")
endif()
