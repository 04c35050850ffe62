    3b70:	push   %rbp
    3b71:	push   %r15
    3b73:	push   %r14
    3b75:	push   %r13
    3b77:	push   %r12
    3b79:	push   %rbx
    3b7a:	sub    $0x38,%rsp
    3b7e:	mov    $0x1,%r12w
    3b83:	movswl %r12w,%eax
    3b87:	cmp    $0xc8,%eax
    3b8c:	jg     3d5a <RunShortWorkload+0x1ea>
    3b92:	mov    %rsi,%rbx
    3b95:	mov    %rdi,%r14
    3b98:	lea    0x28(%rsp),%rbp
    3b9d:	mov    %rsi,0x10(%rsp)
    3ba2:	mov    %rdi,0x8(%rsp)
    3ba7:	nopw   0x0(%rax,%rax,1)
    3bb0:	cmpq   $0x0,0x10(%rbx)
    3bb5:	je     3d6e <RunShortWorkload+0x1fe>
    3bbb:	mov    %rbx,%rdi
    3bbe:	call   *0x18(%rbx)
    3bc1:	imul   $0xffffcccd,%r12d,%eax
    3bc8:	add    $0x1998,%eax
    3bcd:	ror    %ax
    3bd0:	movzwl %ax,%eax
    3bd3:	cmp    $0x1998,%eax
    3bd8:	ja     3d1d <RunShortWorkload+0x1ad>
    3bde:	movswl %r12w,%r13d
    3be2:	mov    %r13d,%r14d
    3be5:	neg    %r14d
    3be8:	cmovs  %r13d,%r14d
    3bec:	mov    $0x1,%r15d
    3bf2:	cmp    $0xa,%r14d
    3bf6:	jb     3c30 <RunShortWorkload+0xc0>
    3bf8:	mov    $0x2,%r15d
    3bfe:	cmp    $0x64,%r14d
    3c02:	jb     3c30 <RunShortWorkload+0xc0>
    3c04:	mov    $0x3,%r15d
    3c0a:	cmp    $0x3e8,%r14d
    3c11:	jb     3c30 <RunShortWorkload+0xc0>
    3c13:	cmp    $0x2710,%r14d
    3c1a:	mov    $0x5,%r15d
    3c20:	sbb    $0x0,%r15d
    3c24:	cs nopw 0x0(%rax,%rax,1)
    3c2e:	xchg   %ax,%ax
    3c30:	shr    $0x1f,%r13d
    3c34:	mov    %r15d,%eax
    3c37:	lea    (%rax,%r13,1),%rbx
    3c3b:	mov    %rbp,0x18(%rsp)
    3c40:	cmp    $0x1,%ebx
    3c43:	jne    3c4c <RunShortWorkload+0xdc>
    3c45:	movb   $0x2d,0x28(%rsp)
    3c4a:	jmp    3c5c <RunShortWorkload+0xec>
    3c4c:	mov    %rbp,%rdi
    3c4f:	mov    $0x2d,%esi
    3c54:	mov    %rbx,%rdx
    3c57:	call   2110 <memset@plt>
    3c5c:	mov    %rbx,0x20(%rsp)
    3c61:	movb   $0x0,0x28(%rsp,%rbx,1)
    3c66:	mov    %r13d,%r8d
    3c69:	mov    %rbp,%r13
    3c6c:	add    %rbp,%r8
    3c6f:	cmp    $0x64,%r14d
    3c73:	jb     3ce0 <RunShortWorkload+0x170>
    3c75:	add    $0xfffffffe,%r15d
    3c79:	lea    0x15a0(%rip),%rbp        # 5220 <std::__detail::__to_chars_10_impl<unsigned int>(char*, unsigned int, unsigned int)::__digits>
    3c80:	lea    0x1(%r15),%edx
    3c84:	mov    %r14d,%ecx
    3c87:	imul   $0x51eb851f,%rcx,%rcx
    3c8e:	shr    $0x25,%rcx
    3c92:	imul   $0x64,%ecx,%esi
    3c95:	mov    %r14d,%edi
    3c98:	sub    %esi,%edi
    3c9a:	movzbl 0x0(%rbp,%rdi,2),%ebx
    3c9f:	movzbl 0x1(%rbp,%rdi,2),%eax
    3ca4:	mov    %al,(%r8,%rdx,1)
    3ca8:	mov    %r15d,%eax
    3cab:	mov    %bl,(%r8,%rax,1)
    3caf:	add    $0xfffffffe,%r15d
    3cb3:	cmp    $0x270f,%r14d
    3cba:	mov    %ecx,%r14d
    3cbd:	ja     3c80 <RunShortWorkload+0x110>
    3cbf:	cmp    $0xa,%ecx
    3cc2:	jb     3ce8 <RunShortWorkload+0x178>
    3cc4:	mov    %ecx,%eax
    3cc6:	lea    (%rax,%rax,1),%rcx
    3cca:	mov    %ecx,%ecx
    3ccc:	lea    0x154d(%rip),%rdx        # 5220 <std::__detail::__to_chars_10_impl<unsigned int>(char*, unsigned int, unsigned int)::__digits>
    3cd3:	mov    0x1(%rcx,%rdx,1),%cl
    3cd7:	mov    %cl,0x1(%r8)
    3cdb:	mov    (%rdx,%rax,2),%cl
    3cde:	jmp    3ceb <RunShortWorkload+0x17b>
    3ce0:	mov    %r14d,%ecx
    3ce3:	cmp    $0xa,%ecx
    3ce6:	jae    3cc4 <RunShortWorkload+0x154>
    3ce8:	add    $0x30,%cl
    3ceb:	mov    0x10(%rsp),%rbx
    3cf0:	mov    0x8(%rsp),%r14
    3cf5:	mov    %cl,(%r8)
    3cf8:	cmpq   $0x0,0x10(%r14)
    3cfd:	je     3d73 <RunShortWorkload+0x203>
    3cff:	mov    %r14,%rdi
    3d02:	lea    0x18(%rsp),%rsi
    3d07:	mov    %r13,%rbp
    3d0a:	call   *0x18(%r14)
    3d0e:	mov    0x18(%rsp),%rdi
    3d13:	cmp    %rbp,%rdi
    3d16:	je     3d1d <RunShortWorkload+0x1ad>
    3d18:	call   2180 <operator delete(void*)@plt>
    3d1d:	mov    $0x1,%ax
    3d21:	movswl %ax,%ecx
    3d24:	cmp    $0x7d00,%ecx
    3d2a:	jg     3d45 <RunShortWorkload+0x1d5>
    3d2c:	xor    %ecx,%ecx
    3d2e:	xchg   %ax,%ax
    3d30:	inc    %cx
    3d33:	jo     3d69 <RunShortWorkload+0x1f9>
    3d35:	inc    %ax
    3d38:	jo     3d69 <RunShortWorkload+0x1f9>
    3d3a:	movswl %ax,%edx
    3d3d:	cmp    $0x7d00,%edx
    3d43:	jle    3d30 <RunShortWorkload+0x1c0>
    3d45:	inc    %r12w
    3d49:	jo     3d69 <RunShortWorkload+0x1f9>
    3d4b:	movswl %r12w,%eax
    3d4f:	cmp    $0xc8,%eax
    3d54:	jle    3bb0 <RunShortWorkload+0x40>
    3d5a:	add    $0x38,%rsp
    3d5e:	pop    %rbx
    3d5f:	pop    %r12
    3d61:	pop    %r13
    3d63:	pop    %r14
    3d65:	pop    %r15
    3d67:	pop    %rbp
    3d68:	ret
    3d69:	call   23cc <RaiseOverflow()>
    3d6e:	call   2080 <std::__throw_bad_function_call()@plt>
    3d73:	call   2080 <std::__throw_bad_function_call()@plt>
    3d78:	jmp    3d7a <RunShortWorkload+0x20a>
    3d7a:	mov    %rax,%rbx
    3d7d:	mov    0x18(%rsp),%rdi
    3d82:	cmp    %r13,%rdi
    3d85:	je     3d8c <RunShortWorkload+0x21c>
    3d87:	call   2180 <operator delete(void*)@plt>
    3d8c:	mov    %rbx,%rdi
    3d8f:	call   2290 <_Unwind_Resume@plt>
    3d94:	cs nopw 0x0(%rax,%rax,1)
    3d9e:	xchg   %ax,%ax
