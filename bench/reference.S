# The floor of each workload on this processor: its counting written by hand, with every
# test that the workload must make, timed beside it by tembrel-bench. Each runs 200 passes
# of 32000 inner iterations. x86-64, System V calling convention.
#
# Integer loops: the inner loop is the bound test and the two additions of 1, each with
# its overflow test, in the workload's width: six instructions, in one 64-byte line.
#
# Variants: the inner loop makes the workload's three out-of-line calls, an addition, a
# move and a loop step, on 16-byte values of the Variant layout (type code at 0, value at
# 8), each operation testing every type code it reads and the addition's overflow: 40
# instructions, the loop and each callee in a 64-byte line of its own.

    .text

# void ReferenceLongLoop(void)
    .globl ReferenceLongLoop
    .type ReferenceLongLoop, @function
    .p2align 6
ReferenceLongLoop:
    mov $1, %ecx                # pass
    mov $200, %r8d
    mov $32000, %r9d
1:  cmp %r8d, %ecx
    jg 4f
    xor %edx, %edx              # accumulator
    mov $1, %eax                # inner counter
    jmp 3f
    .p2align 6
2:  add $1, %edx
    jo OverflowInReference
    add $1, %eax
    jo OverflowInReference
3:  cmp %r9d, %eax
    jle 2b
    add $1, %ecx
    jo OverflowInReference
    jmp 1b
4:  ret
    .size ReferenceLongLoop, .-ReferenceLongLoop

# void ReferenceShortLoop(void)
    .globl ReferenceShortLoop
    .type ReferenceShortLoop, @function
    .p2align 6
ReferenceShortLoop:
    mov $1, %ecx
    mov $200, %r8d
    mov $32000, %r9d
1:  cmp %r8w, %cx
    jg 4f
    xor %edx, %edx
    mov $1, %eax
    jmp 3f
    .p2align 6
2:  add $1, %dx
    jo OverflowInReference
    add $1, %ax
    jo OverflowInReference
3:  cmp %r9w, %ax
    jle 2b
    add $1, %cx
    jo OverflowInReference
    jmp 1b
4:  ret
    .size ReferenceShortLoop, .-ReferenceShortLoop

# void ReferenceVariantLoop(void)
    .globl ReferenceVariantLoop
    .type ReferenceVariantLoop, @function
    .p2align 6
ReferenceVariantLoop:
    push %rbx
    push %rbp
    push %r12
    push %r13
    sub $72, %rsp               # the stack stays 16-byte aligned at each call
    mov %rsp, %rbx              # accumulator, 16 bytes
    lea 16(%rsp), %r12          # inner counter, 16 bytes
    lea 32(%rsp), %rbp          # loop state: end, then step
    movq $2, 32(%rsp)
    movq $32000, 40(%rsp)
    movq $2, 48(%rsp)
    movq $1, 56(%rsp)
    mov $200, %r13d             # passes left
1:  movq $2, (%rbx)             # accumulator := 0
    movq $0, 8(%rbx)
    movq $2, (%r12)             # counter := 1
    movq $1, 8(%r12)
    .p2align 6
2:  mov $2, %esi                # accumulator := accumulator + 1
    mov %rbx, %rdi
    mov $1, %edx
    call ReferenceAdd
    mov %rbx, %rdi
    mov %rax, %rsi
    call ReferenceMove
    mov %rbp, %rsi              # counter := counter + step, while counter <= end
    mov %r12, %rdi
    call ReferenceLoopNext
    test %eax, %eax
    jne 2b
    sub $1, %r13d
    jnz 1b
    add $72, %rsp
    pop %r13
    pop %r12
    pop %rbp
    pop %rbx
    ret
    .size ReferenceVariantLoop, .-ReferenceVariantLoop

# Variant ReferenceAdd(const Variant& left /* rdi */, Variant right /* rsi:rdx */)
    .type ReferenceAdd, @function
    .p2align 6
ReferenceAdd:
    cmpw $2, (%rdi)
    jne MismatchInReference
    cmp $2, %si
    jne MismatchInReference
    add 8(%rdi), %dx
    jo OverflowInReference
    movzwl %dx, %edx
    mov $2, %eax
    ret
    .size ReferenceAdd, .-ReferenceAdd

# void ReferenceMove(Variant& destination /* rdi */, Variant source /* rsi:rdx */)
    .type ReferenceMove, @function
    .p2align 6
ReferenceMove:
    cmpw $2, (%rdi)
    jne MismatchInReference
    mov %rsi, (%rdi)
    mov %rdx, 8(%rdi)
    ret
    .size ReferenceMove, .-ReferenceMove

# int32 ReferenceLoopNext(Variant& counter /* rdi */, const LoopState& state /* rsi */)
    .type ReferenceLoopNext, @function
    .p2align 6
ReferenceLoopNext:
    cmpw $2, (%rdi)
    jne MismatchInReference
    cmpw $2, 16(%rsi)
    jne MismatchInReference
    cmpw $2, (%rsi)
    jne MismatchInReference
    movzwl 8(%rdi), %eax
    add 24(%rsi), %ax
    jo OverflowInReference
    mov %ax, 8(%rdi)
    cmp 8(%rsi), %ax
    setle %al
    movzbl %al, %eax
    ret
    .size ReferenceLoopNext, .-ReferenceLoopNext

# A test that fires means the reference itself is wrong.
    .p2align 4
OverflowInReference:
MismatchInReference:
    ud2

    .section .note.GNU-stack,"",@progbits
